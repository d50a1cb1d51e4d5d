// A pristine desktop per test, plus a recorder of what windows receive.
#pragma once

#include <gtest/gtest.h>
#include <win_standin.h>

#include <vector>

struct ReceivedMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override { win_standin::Reset(); }
  void TearDown() override { win_standin::Reset(); }

  // A visible top-level window whose messages land in `received`.
  HWND RecordingWindow(const char16_t* title, HWND owner = nullptr) {
    HWND h = CreateWindowExW(0, u"QdTestWindow", title, WS_OVERLAPPEDWINDOW, 10, 20, 400, 300, owner, nullptr,
                             nullptr, nullptr);
    win_standin::SetWindowHandler(h, [this](HWND w, UINT m, WPARAM wp, LPARAM lp) {
      received.push_back({w, m, wp, lp});
      return DefWindowProcW(w, m, wp, lp);
    });
    return h;
  }

  std::vector<ReceivedMessage> MessagesOf(HWND h, UINT message) const {
    std::vector<ReceivedMessage> out;
    for (const auto& r : received) {
      if (r.hwnd == h && r.message == message) out.push_back(r);
    }
    return out;
  }

  std::vector<ReceivedMessage> received;
};
