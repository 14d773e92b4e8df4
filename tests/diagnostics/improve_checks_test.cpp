// The improver's checks on the music edit.

#include <gtest/gtest.h>

#include "diagnostics/improve_checks.h"

namespace qf::diagnostics {
namespace {

TEST(ImproveChecks, WholeNote) {
    const ImproveNote note = improveNote();
    std::cout << note.text << "\n";
    EXPECT_TRUE(note.verdict);
    const MusicEdit edit = musicEdit();
    ImproveNote withSong;
    withSong.verdict = true;
    recipeAndLonger(edit, withSong, edit.songAnalysis);
    std::cout << withSong.text << "\n";
}

}  // namespace
}  // namespace qf::diagnostics
