#pragma once

#include "base/FileTransaction.h"
#include "core/LineList.h"
#include "core/LineSink.h"

#include <cstdio>
#include <future>
#include <memory>
#include <string>

#include <filesystem>
#include <string_view>

// List files on disk: every line followed by CR LF, the bytes as the list holds them, no BOM.
// Files are named by Unicode paths throughout.
namespace core {

// True for an existing file that is not a folder.
bool fileExists(const std::filesystem::path& path);

// "NAME.~": the backup of a file replaced by a save.
std::filesystem::path backupPathOf(const std::filesystem::path& path);

// The path less its last 4 characters, then `suffix` (".~DAT", ".~INX").
std::filesystem::path jobBackupPathOf(const std::filesystem::path& path, std::string_view suffix);

// A list file written as its lines come, beside its target under a temporary name. commit() puts it
// in place in one rename, so the target is either its old self or the whole new list; dropped
// uncommitted, the temporary file is removed. One line can be put in front after the others: when
// `reservedFront` is its exact length, the room is kept at the start and the line is written there,
// otherwise the body is copied behind it when the file is finished.
class ListFileWriter final : public LineSink
{
public:
    // Throws FormatError naming `target` when the temporary file cannot be created.
    explicit ListFileWriter(std::filesystem::path target, std::size_t reservedFront = 0);
    ~ListFileWriter() override;
    ListFileWriter(const ListFileWriter&) = delete;
    ListFileWriter& operator=(const ListFileWriter&) = delete;

    void push_back(std::string_view line) override;
    void pushText(std::string_view crlfText, std::size_t lines) override;
    // Long pieces are written from where they are, without a copy.
    void pushPieces(std::span<const std::string_view> pieces, std::string_view source) override;
    // Sets the front line, replacing one set before.
    void insertFront(std::string_view line) override;
    std::size_t size() const override { return m_lines; }

    const std::filesystem::path& target() const noexcept { return m_target; }

    // Writes what is buffered and the front line and closes the file; throws FormatError naming the
    // target on any write error.
    void finish();
    // finish(), the file on stable storage, then the rename; throws FormatError naming the target
    // when it fails.
    void commit();
    // finish(), then hands the temporary file to the caller (to a FileTransaction), who puts it in
    // place or removes it.
    std::filesystem::path release();

private:
    void flushBuffer();
    void writeThrough(std::string_view bytes);
    void wrote(std::size_t bytes);
    bool startEarlySync();
    int waitEarlySync() noexcept;
    void closeFile() noexcept;
    [[noreturn]] void fail(int error);

    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    std::FILE* m_file = nullptr;
    std::string m_buffer;
    std::string m_front;
    bool m_hasFront = false;
    std::size_t m_reserved = 0;
    std::size_t m_lines = 0;
    std::size_t m_unflushed = 0; // bytes written since the disk was last asked to start writing
    // A sync of what is written so far, running beside the writing; its error, which the system
    // reports only once, is kept for finish().
    std::future<int> m_earlySync;
    int m_earlySyncError = 0;
};

// A whole list written to its temporary file at once, put in place by commit().
class PendingListFile
{
public:
    // Writes the temporary file; throws FormatError naming `target` when it cannot.
    PendingListFile(std::filesystem::path target, const LineList& lines);
    PendingListFile(PendingListFile&& other) noexcept = default;
    PendingListFile& operator=(PendingListFile&&) = delete;

    const std::filesystem::path& target() const noexcept { return m_writer->target(); }

    // Throws FormatError naming the target when the rename fails; the temporary file is removed.
    void commit() { m_writer->commit(); }
    // Hands the temporary file to a transaction that puts it in place of target().
    std::filesystem::path release() { return m_writer->release(); }

private:
    std::unique_ptr<ListFileWriter> m_writer;
};

} // namespace core
