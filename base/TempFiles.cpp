/*
 * Names temporary files beside their targets, tracks the live ones in a fixed table, and deletes
 * them on an interrupt or once the process that made them has ended. temporaryNameFor() writes the
 * process id into the name, and leftoverOwner() reads it back for the two folder scans.
 * registerTemporary() fills slots that removeTemporaryFiles() may empty from inside a signal
 * handler, so each slot is handed over through an atomic state. While an InterruptHold exists, the
 * handlers only note the signal, and the last hold to end acts on it.
 */
#include "base/TempFiles.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <process.h>
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace core {
namespace fs = std::filesystem;

namespace {

using Native = fs::path::string_type;
using NativeChar = fs::path::value_type;

constexpr std::size_t kNameMax = 255;
// ".~tmp", up to 10 digits of process id, "-", up to 10 digits of counter.
constexpr std::size_t kSuffixMax = 5 + 10 + 1 + 10;

unsigned long processId()
{
#ifdef _WIN32
    return static_cast<unsigned long>(_getpid());
#else
    return static_cast<unsigned long>(getpid());
#endif
}

// The target's file name, cut so that a suffix still fits. UTF-8 names are cut between characters.
Native headOf(const fs::path& target)
{
    Native name = target.filename().native();
    // 255 - 26 leaves 229 units for the head; a longer name is cut there or slightly earlier.
    const std::size_t room = kNameMax - kSuffixMax;
    if (name.size() <= room)
        return name;
    std::size_t cut = room;
#ifndef _WIN32
    // name[cut] is the first byte dropped. While it is a UTF-8 continuation byte the cut would
    // split a character, so it moves back to the lead byte.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
#else
    // Dropping a low surrogate alone would leave its high half at the end, so both go.
    if (cut > 0 && name[cut] >= 0xDC00 && name[cut] <= 0xDFFF)
        --cut;
#endif
    name.resize(cut);
    return name;
}

// Widens each character unchanged where paths are wide, which is right for ASCII only.
Native toNative(const std::string& ascii)
{
    return Native(ascii.begin(), ascii.end());
}

// Slots of registered names that a signal handler can read without taking a lock or allocating.
constexpr std::size_t kSlots = 64;
constexpr std::size_t kSlotChars = 4096;

struct Slot
{
    std::atomic<int> state{0}; // 0 free, 1 being filled, 2 holds a name
    std::array<NativeChar, kSlotChars> name{};
};

std::array<Slot, kSlots>& slots()
{
    static std::array<Slot, kSlots> all;
    return all;
}

void removeName(const NativeChar* name) noexcept
{
#ifdef _WIN32
    DeleteFileW(name);
#else
    unlink(name);
#endif
}

// Counts the holds of all threads together. A pending signal of 0 means none, and a later signal
// overwrites an earlier one.
std::atomic<int> g_holds{0};
std::atomic<int> g_pendingSignal{0};

[[noreturn]] void endAsSignalled(int sig)
{
    removeTemporaryFiles();
#ifdef _WIN32
    (void)sig;
    ExitProcess(STATUS_CONTROL_C_EXIT);
#else
    // The default action is restored and the signal raised again, so that the parent process sees
    // a death by signal rather than an ordinary exit.
    std::signal(sig, SIG_DFL);
    // Inside the handler the signal is blocked: let it through so that it ends the process.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    // Reached only if raise() returns; SIGINT, number 2, would then give the status 130.
    _exit(128 + sig);
#endif
}

#ifdef _WIN32
BOOL WINAPI onConsoleEvent(DWORD)
{
    // TRUE keeps the event from the next handler, so the work under the hold goes on; FALSE lets
    // the default handler end the process. SIGINT serves here only as a nonzero mark.
    if (g_holds.load() > 0) {
        g_pendingSignal.store(SIGINT);
        return TRUE;
    }
    removeTemporaryFiles();
    return FALSE;
}
#else
extern "C" void onInterrupt(int sig)
{
    if (g_holds.load() > 0) {
        g_pendingSignal.store(sig);
        return;
    }
    endAsSignalled(sig);
}

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

// The mask covers the calling thread only. Another thread can still receive the signal, which is
// why onInterrupt() checks g_holds as well.
void setInterruptsBlocked(bool blocked)
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kInterrupts)
        sigaddset(&set, sig);
    pthread_sigmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}
#endif

// The process id in a leftover's name, when the name is the target's head, ".~tmp", digits, "-"
// and digits; 0 otherwise.
unsigned long leftoverOwner(const Native& name, const Native& head)
{
    const Native marker = toNative(".~tmp");
    if (name.size() <= head.size() + marker.size() || name.compare(0, head.size(), head) != 0
        || name.compare(head.size(), marker.size(), marker) != 0)
        return 0;
    unsigned long pid = 0;
    std::size_t i = head.size() + marker.size();
    const std::size_t digitsFrom = i;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && i - digitsFrom < 10; ++i)
        pid = pid * 10 + static_cast<unsigned long>(name[i] - '0');
    if (i == digitsFrom || i + 1 >= name.size() || name[i] != '-')
        return 0;
    for (++i; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return 0;
    return pid;
}

bool processRuns(unsigned long pid)
{
    if (pid == processId())
        return true;
#ifdef _WIN32
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
#else
    // Such a number would not survive the cast, and kill() takes negative values as process
    // groups.
    if (pid > static_cast<unsigned long>(std::numeric_limits<pid_t>::max()))
        return false;
    // Signal 0 sends nothing and only tests for existence; an error other than ESRCH, such as
    // EPERM, still means a running process.
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
#endif
}

} // namespace

// The process id separates processes and the atomic counter separates calls within one: "a.bin" in
// process 4711 first gives "a.bin.~tmp4711-0". Staying in the target's folder lets a rename put
// the file in place.
fs::path temporaryNameFor(const fs::path& target)
{
    static std::atomic<unsigned> counter{0};
    Native name = headOf(target);
    name += toNative(".~tmp" + std::to_string(processId()) + "-" + std::to_string(counter++));
    return target.parent_path() / fs::path(name);
}

void registerTemporary(const fs::path& path)
{
    const Native& name = path.native();
    // A name that is too long, or one that finds all 64 slots taken, is silently left out. An
    // interrupt then misses the file, but removeLeftoversOf() can still find it by its name.
    if (name.size() >= kSlotChars)
        return;
    for (Slot& slot : slots()) {
        int expected = 0;
        if (!slot.state.compare_exchange_strong(expected, 1))
            continue;
        std::copy(name.begin(), name.end(), slot.name.begin());
        slot.name[name.size()] = NativeChar{};
        // Set only after the terminator is written, so that removeTemporaryFiles(), which takes
        // slots in state 2, never reads half a name.
        slot.state.store(2);
        return;
    }
}

// Frees the slot without touching the file. The path must be spelled exactly as it was registered.
void unregisterTemporary(const fs::path& path) noexcept
{
    const Native& name = path.native();
    for (Slot& slot : slots()) {
        if (slot.state.load() == 2 && name.compare(slot.name.data()) == 0) {
            slot.state.store(0);
            return;
        }
    }
}

void removeTemporaryFiles() noexcept
{
    for (Slot& slot : slots()) {
        int expected = 2;
        // Moving from 2 to 1 claims the slot, so two callers at once cannot both use its name.
        // Atomics and unlink() are all this needs on POSIX, which suits a signal handler.
        if (slot.state.compare_exchange_strong(expected, 1)) {
            removeName(slot.name.data());
            slot.state.store(0);
        }
    }
}

void removeLeftoversOf(const fs::path& target) noexcept
{
    try {
        const Native head = headOf(target);
        // A bare file name has an empty parent, which cannot be iterated, so the current folder
        // stands in.
        const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const unsigned long owner = leftoverOwner(it->path().filename().native(), head);
            std::error_code statusError;
            // processRuns() is true for this process too, so its own unfinished files stay.
            if (owner != 0 && !it->is_directory(statusError) && !processRuns(owner))
                fs::remove(it->path(), statusError);
        }
    } catch (...) {
        // Leftovers that stay are only clutter; the run goes on.
    }
}

bool writtenByAnotherProcess(const fs::path& target) noexcept
{
    try {
        const Native head = headOf(target);
        const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const unsigned long owner = leftoverOwner(it->path().filename().native(), head);
            // The own id is excluded explicitly, because processRuns() would accept it.
            if (owner != 0 && owner != processId() && processRuns(owner))
                return true;
        }
    } catch (...) {
        // Not knowing only makes a message less precise.
    }
    return false;
}

void removeTemporaryFilesOnInterrupt()
{
#ifdef _WIN32
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
#else
    struct sigaction action
    {
    };
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // The interrupts block one another while the handler runs, so a SIGTERM cannot break into the
    // clean-up begun by a SIGINT.
    for (int sig : kInterrupts)
        sigaddset(&action.sa_mask, sig);
    for (int sig : kInterrupts) {
        // A signal ignored from the start (a run in the background, under nohup) stays ignored.
        struct sigaction old
        {
        };
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        sigaction(sig, &action, nullptr);
    }
#endif
}

InterruptHold::InterruptHold() noexcept
{
    // Counted before blocking, so a signal arriving between the two steps is noted rather than
    // acted on.
    g_holds.fetch_add(1);
#ifndef _WIN32
    setInterruptsBlocked(true);
#endif
}

InterruptHold::~InterruptHold()
{
    // fetch_sub() returns the count before the subtraction, so only the last hold passes; an inner
    // hold leaves the signals blocked for the outer one.
    if (g_holds.fetch_sub(1) != 1)
        return;
    const int pending = g_pendingSignal.exchange(0);
#ifndef _WIN32
    setInterruptsBlocked(false); // a signal that waited for this thread is handled here
#endif
    if (pending != 0)
        endAsSignalled(pending);
}

} // namespace core
