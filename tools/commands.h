// The commands of kt246, one file each.
#pragma once

#include "invocation.h"

namespace kt246tool {

// Declares the command objects their own source files define; without these extern declarations in
// view, a const object at namespace scope would be private to its file.
extern const Command kGetCommand;
extern const Command kSetCommand;
extern const Command kWatchCommand;
extern const Command kListCommand;
extern const Command kBackupCommand;
extern const Command kRestoreCommand;
extern const Command kDiffCommand;
extern const Command kPortsCommand;
extern const Command kStepCommand;
extern const Command kWaitCommand;
extern const Command kTuneCommand;
extern const Command kShareCommand;

}  // namespace kt246tool
