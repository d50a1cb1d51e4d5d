#!/usr/bin/python3
"""Writes a table of Standard MIDI Files with mido into FOLDER and, beside
each NAME.mid, NAME.json with what mido reads from it: format, tracks,
division and per track each message's absolute tick and bytes (sysex as F0
and its data, meta messages as FF, type, length and data); or
{"rejected": true} when mido refuses the file.

    write_fixtures.py FOLDER            the generated table
    write_fixtures.py --read FOLDER     only the .json of the .mid files there
"""
import json
import os
import sys

import mido


def varlen(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return out


def message_bytes(msg):
    if msg.is_meta:
        raw = msg.bytes()  # FF, type, length, data
        return raw
    if msg.type == 'sysex':
        return [0xF0] + list(msg.data)
    return msg.bytes()


def reading(path):
    try:
        mid = mido.MidiFile(path)
    except Exception:  # mido refuses the file
        return {"rejected": True}
    tracks = []
    for track in mid.tracks:
        tick = 0
        events = []
        for msg in track:
            tick += msg.time
            events.append({"tick": tick, "bytes": list(message_bytes(msg))})
        tracks.append(events)
    return {"format": mid.type, "tracks": tracks, "division": mid.ticks_per_beat}


def meta(kind, **fields):
    return mido.MetaMessage(kind, **fields)


def track(*messages):
    t = mido.MidiTrack()
    t.extend(messages)
    return t


def save(folder, name, format_, division, tracks):
    mid = mido.MidiFile(type=format_, ticks_per_beat=division)
    mid.tracks.extend(tracks)
    path = os.path.join(folder, name + ".mid")
    mid.save(path)


def raw(folder, name, data):
    with open(os.path.join(folder, name + ".mid"), "wb") as f:
        f.write(bytes(data))


def generate(folder):
    note = lambda t, k, v=90: mido.Message('note_on', note=k, velocity=v, time=t)
    off = lambda t, k: mido.Message('note_on', note=k, velocity=0, time=t)  # running status, velocity 0
    save(folder, "format0-running-status", 0, 480, [track(
        meta('time_signature', numerator=4, denominator=4), meta('set_tempo', tempo=500000),
        note(0, 60), off(480, 60), note(0, 62), off(480, 62),
        mido.Message('control_change', control=7, value=100, time=0),
        mido.Message('program_change', program=5, time=10),
        mido.Message('pitchwheel', pitch=100, time=5),
        meta('marker', text='Verse', time=945), meta('end_of_track', time=1920))])
    save(folder, "format1-tempo-changes", 1, 96, [
        track(meta('time_signature', numerator=6, denominator=8), meta('set_tempo', tempo=600000),
              meta('set_tempo', tempo=400000, time=288), meta('time_signature', numerator=5, denominator=4, time=288),
              meta('set_tempo', tempo=750000, time=480), meta('end_of_track', time=480)),
        track(meta('track_name', name='Piano'), note(0, 64), off(144, 64), meta('text', text='Fine', time=1000),
              meta('end_of_track', time=0)),
        track(meta('cue_marker', text='Hit \xe9\xe0\xff', time=300), meta('marker', text='Caf\xe9', time=0),
              meta('end_of_track', time=0))])
    save(folder, "format1-nine-eight-smpte-offset", 1, 480, [
        track(meta('smpte_offset', frame_rate=25, hours=1, minutes=2, seconds=3, frames=4, sub_frames=5),
              meta('time_signature', numerator=9, denominator=8), meta('marker', text='A'),
              meta('marker', text='B', time=2160), meta('end_of_track', time=2160)),
        track(mido.Message('sysex', data=[0x7E, 0x7F, 0x09, 0x01], time=0), note(10, 48),
              off(470, 48), meta('end_of_track', time=0))])
    save(folder, "format2-patterns", 2, 120, [
        track(meta('time_signature', numerator=3, denominator=4), meta('marker', text='P1', time=360),
              meta('end_of_track', time=0)),
        track(meta('marker', text='P2', time=0), meta('end_of_track', time=0))])
    # SMPTE division: 25 frames of 40 ticks.
    header = list(b"MThd") + [0, 0, 0, 6, 0, 0, 0, 1, 0xE7, 40]
    # Running status: a note on, then its note off and a second note under the same status.
    body = [0, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x3C, 0x00, 0, 0x3E, 0x50, 0, 0xFF, 0x06, 1, ord('x'),
            0x83, 0x60, 0x3E, 0, 0, 0xFF, 0x2F, 0]
    raw(folder, "smpte-division-running-status", header + list(b"MTrk") + [0, 0, 0, len(body)] + body)
    # What mido refuses: a wrong chunk id, running status with none before it, a cut event.
    raw(folder, "reject-header-id", list(b"MT0d") + [0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0])
    body = [0, 0x3C, 0x40, 0, 0xFF, 0x2F, 0]
    raw(folder, "reject-running-status", list(b"MThd") + [0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0] + list(b"MTrk") +
        [0, 0, 0, len(body)] + body)
    body = [0, 0xFF, 0x06, 20, ord('a')]
    raw(folder, "reject-cut", list(b"MThd") + [0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0] + list(b"MTrk") +
        [0, 0, 0, 30] + body)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--read":
        folder = sys.argv[2]
    elif len(sys.argv) == 2:
        folder = sys.argv[1]
        os.makedirs(folder, exist_ok=True)
        generate(folder)
    else:
        sys.exit(__doc__)
    for name in sorted(os.listdir(folder)):
        if name.lower().endswith((".mid", ".kar")):
            with open(os.path.join(folder, name + ".json"), "w") as f:
                json.dump(reading(os.path.join(folder, name)), f)


main()
