// The Standard MIDI File reader on any bytes: it reads them or fails with one
// message, never reads past the image, never loops without end; what it
// reads is in tick order. The first two bytes choose the measure window and
// whether measures are counted with a document's time signatures (a short
// score of 5/16, 6/8 and 1/16 measures).
#include <testkit/score_builder.h>

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "tools/io/midi_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  fuzz::ResetEverything();
  const int first = 1 + (data[0] & 0x0F);
  const int last = (data[0] & 0x80) != 0 ? TMidiRead::kNoLastMeasure : first + (data[0] >> 4);
  const bool documentTimeSigs = (data[1] & 1) != 0;
  if (documentTimeSigs) {
    testkit::ScoreBuilder().Measures(2, "5/16").Measures(2, "6/8").Measures(1, "1/16").Staff("Click").Build();
  }
  int failures = 0;
  int pastEnd = 0;
  TMidiRead reader(data + 2, size - 2, [&](const std::string& english, const std::string&) {
    ++failures;
    if (english == midi_messages::kBeyondEof) ++pastEnd;
  });
  reader.SetWindow(first, last);
  const bool ok = reader.ReadAll(documentTimeSigs);
  fuzz::Check(pastEnd <= 1, "the read past the end shown more than once");
  if (!ok) fuzz::Check(failures >= 1, "a failure without a message");
  const std::vector<LEventRec>& events = reader.Events();
  for (size_t i = 1; i < events.size(); ++i)
    fuzz::Check(events[i - 1].tick <= events[i].tick, "events out of tick order");
  for (const LEventRec& e : events) {
    fuzz::Check(e.measure >= 1, "an event before measure 1");
    fuzz::Check(e.marker.size() <= TMidiRead::kMetaBufferSize && e.text.size() <= TMidiRead::kMetaBufferSize,
                "a text longer than the buffer");
  }
  return 0;
}
