#pragma once
// The commands of quorva-admin: the database and register operations of the
// transfer screen, for offices that run them on a schedule, without the
// interface. Each runs the same checks and pieces of work as the screen and
// prints the texts the screen would show.

#include "CommandLine.h"

namespace admin {

// Every command, in the order the usage lists them. A new command is one
// more row here.
const std::vector<Command>& adminCommands();

} // namespace admin
