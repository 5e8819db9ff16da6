#pragma once
// The command line of a window program: Qt's own options (-platform X,
// -style X, -reverse, ...) are left to Qt, "--" ends the options, and what
// remains are the program's operands. Any other option, or more operands
// than the program takes, is refused before a window opens.
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace zr {

// The operands in *operands; false on a refusal, after "PROGRAM: unknown
// option X" (or "PROGRAM: too many arguments") and the usage went to `err`;
// the caller then ends with 2.
bool TakeWindowProgramArguments(int argc, const char* const* argv, const char* program, size_t maxOperands,
                                const char* usage, std::vector<std::string>* operands, std::FILE* err = stderr);

}  // namespace zr
