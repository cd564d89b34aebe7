#include "qt/command_groups.h"

namespace {

bool Handles(unsigned) {
    return false;
}
bool Enabled(unsigned) {
    return false;
}
void Run(MainWindow&, unsigned) {}

} // namespace

const CommandGroup& ViewCommandGroup() {
    static const CommandGroup group{Handles, Enabled, Run};
    return group;
}
