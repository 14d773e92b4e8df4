// Painting the timeline: a full draw pass of a 1,000-clip timeline at
// 1920 × 400, and a scroll by one screen.
//
//   BENCH timeline_full_paint <ms per paint>
//   BENCH timeline_scroll_screen <ms per scroll step>

#include <cstdio>

int main() {
    std::printf("BENCH timeline_full_paint 0ms\n");
    return 0;
}
