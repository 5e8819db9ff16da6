#pragma once
// The check a folder picker runs on the path the user typed or chose: a
// path that exists is taken; a missing one is made, level by level, after
// one question; an invalid or unmakeable one is refused with a warning. The
// picker supplies its texts, its question and warning boxes and, for pickers
// that also take disc-writer drives, the test of such a drive. No widgets
// here.
#include <functional>
#include <string>
#include <string_view>

namespace folder_path {

// Results of CheckFolderPath.
enum : int { CHECK_USABLE = 0, CHECK_DECLINED = -1, CHECK_INVALID = 1, CHECK_CANNOT_CREATE = 2 };

// Answers of FolderPrompts::disc.
enum class DiscAnswer { NotADisc, Available, Unavailable };

struct FolderPrompts {
    // The picker's text of a key of section MESSAGE, the default when none.
    std::function<std::u16string(std::u16string_view key, std::u16string_view defaultText)> text;
    // A yes/no question; true for yes.
    std::function<bool(const std::u16string& question)> ask;
    std::function<void(const std::u16string& warning)> warn;
    // Optional: whether the path names a disc-writer drive and its writer
    // can be used.
    std::function<DiscAnswer(const std::string& path)> disc;
};

// `path` is UTF-8. The refusals (CHECK_INVALID, CHECK_CANNOT_CREATE) have
// been shown through prompts.warn when it returns.
int CheckFolderPath(const std::string& path, const FolderPrompts& prompts);

}  // namespace folder_path
