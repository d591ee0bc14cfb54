#include "handover/program_block.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/trap.h"

namespace glrate::handover {

Image TakeBlock(platform::Machine& machine, const Layout& layout, std::string_view program) {
  std::string why = "there is no hand-over block";
  if (machine.HasHandOver()) {
    std::optional<Image> image = Image::Adopt(layout, machine.Block(), machine.TextPool(), &why);
    if (image) return std::move(*image);
  }
  std::fprintf(stderr, "%.*s: the hand-over block is refused: %s\n", static_cast<int>(program.size()),
               program.data(), why.c_str());
  std::exit(platform::kExitCannotRun);
}

void StartInPlace(platform::Machine& machine, std::string_view program, const Image& block) {
  machine.StartInPlace(program, block.Bytes(), block.EncodePool());
}

int RunBuild(std::string_view program, const std::function<int(platform::Machine&, Image&)>& run) {
  const Layout* layout = Layout::ForBuild(program);
  if (layout == nullptr) {
    std::fprintf(stderr, "%.*s: no hand-over layout for this build\n", static_cast<int>(program.size()),
                 program.data());
    return platform::kExitCannotRun;
  }
  std::optional<platform::Machine> machine;
  try {
    machine.emplace(program, platform::HandOverNeed::kRequired);
  } catch (const platform::ProgramEnd& end) {
    // The session could not start (its key script will not open).
    return end.status;
  }
  Image block = TakeBlock(*machine, *layout, program);
  try {
    return run(*machine, block);
  } catch (const platform::ProgramEnd& end) {
    machine->channels().CloseAll();
    return end.status;
  }
}

}  // namespace glrate::handover
