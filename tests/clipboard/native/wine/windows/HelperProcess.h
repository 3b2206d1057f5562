#pragma once

// The helper process, ClipboardHelper.exe beside the test program: another
// program on the same clipboard.

#include "DibPicture.h"

#include <string>
#include <vector>

namespace PhotoUtilTest {

// Runs the helper to its end: its exit code, or -1 when it could not be started
// or did not end in time.
int RunHelper(const std::vector<std::string>& words);

// Puts a block with the helper; true when it did.
bool PutDib(const DibPicture& picture);

// A helper that stays until released: "hold" keeps the clipboard open with its
// window, "delayed" owns a format it renders only when asked.
class StayingHelper
{
public:
    // words: the command, then what follows the two event names.
    explicit StayingHelper(std::vector<std::string> words);
    ~StayingHelper();
    StayingHelper(const StayingHelper&) = delete;
    StayingHelper& operator=(const StayingHelper&) = delete;

    // Starts the helper and waits until it says it is ready; false when it
    // ended instead or did not answer in time.
    bool Start();

    // Lets the helper go and waits for its end: its exit code, or -1.
    int Release();

private:
    std::vector<std::string> m_words;
    void* m_ready = nullptr;
    void* m_release = nullptr;
    void* m_process = nullptr;
    std::wstring m_readyName;
    std::wstring m_releaseName;
};

} // namespace PhotoUtilTest
