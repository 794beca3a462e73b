// The exit status of real player processes: a start that failed ends with a
// failure, after the message that says why.
#include <stdlib.h>

#include <optional>
#include <string>

#include "app/player_process.h"
#include "app/shell_failure.h"
#include "app/shell_fixture.h"

namespace app_test {
namespace {

using PlayerExit = ShellFixture;

// A sound driver that does not exist: the player cannot make its stream.
TEST_F(PlayerExit, AStartWithoutASoundOutputShowsItsErrorAndExitsWithAFailure) {
  TempFolder files;
  const char* driver = getenv("SDL_AUDIODRIVER");
  const std::optional<std::string> previous = driver != nullptr ? std::optional<std::string>(driver) : std::nullopt;
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Player player(files, true);
  if (previous) {
    setenv("SDL_AUDIODRIVER", previous->c_str(), 1);
  } else {
    unsetenv("SDL_AUDIODRIVER");
  }
  EXPECT_EQ(player.process().Wait(30000), kExitRunFailed) << player.Boxes();
  const std::string boxes = player.Boxes();
  EXPECT_NE(boxes.find("\t48\t1\t"), std::string::npos) << "an error box: " << boxes;
}

}  // namespace
}  // namespace app_test
