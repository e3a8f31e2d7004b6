#include "save/SaveCommand.h"

#include "base/Codepage.h"
#include "core/ExportFiles.h"
#include "core/FileKinds.h"
#include "core/ListFile.h"
#include "core/Workspace.h"
#include "save/JobPaths.h"
#include "save/PointFileSave.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace m47 {

namespace {
namespace fs = std::filesystem;

// A file of observations: tab 1 holds its angle list; for every other source a job.
bool isRawSource(const core::Workspace& ws)
{
    const core::InputKind* kind = core::inputKindById(ws.SourceType);
    return kind && kind->reads == core::Reads::Observations;
}

// The setting of the showing tab; none for a list type it does not know, which keeps the previous one.
std::optional<core::SaveDialogSetting> dialogSettingFor(const core::Workspace& ws, int tab)
{
    switch (tab) {
    case 1:
        return isRawSource(ws) ? core::saveDialogFor(core::Product::AngleList, ws.AngleOrder)
                               : core::saveDialogFor(core::Product::Job, 0);
    case 2:
        return core::saveDialogFor({core::Product::CoordList, core::Product::Points}, ws.CoordOrder);
    case 3:
        return core::saveDialogFor(core::Product::Drawing, 0);
    default:
        return std::nullopt;
    }
}

std::optional<FileDialogAnswer> runSaveDialog(SaveContext& ctx)
{
    SaveDialogState& state = ctx.dialog;
    if (const auto setting = dialogSettingFor(ctx.ws, ctx.tab)) {
        state.defaultSuffix = QString::fromStdString(setting->suffix);
        state.filterIndex = setting->filterIndex;
        state.filter = QString::fromStdString(setting->filter);
    }
    auto answer = ctx.ui.saveFile(
        {state.title, state.defaultSuffix, state.filter, state.filterIndex, state.directory, QString()});
    if (answer) {
        // Where the filter decides the format, the name and the format written must agree. Tab 2's
        // list keeps the name as typed, as when its dialog offered the list alone; only the point
        // files after it take their extension.
        const FileDialogAnswer matched = matchNameToFilter(state.filter, *answer);
        if (ctx.tab == 2 && matched.filterIndex == 1)
            answer->filterIndex = 1;
        else
            *answer = matched;
        // The dialog remembers the folder and the filter it closed with, as the system's dialog does.
        state.filterIndex = answer->filterIndex;
        state.directory = QFileInfo(answer->path).absolutePath();
    }
    return answer;
}

// The point file the dialog closed on, for tab 2; none for the list itself.
std::optional<core::ExportKind> chosenPointFile(const SaveContext& ctx, int filterIndex)
{
    const auto setting = ctx.tab == 2 ? dialogSettingFor(ctx.ws, ctx.tab) : std::nullopt;
    if (!setting || filterIndex < 1 || static_cast<std::size_t>(filterIndex) > setting->kinds.size())
        return std::nullopt;
    return core::exportKindOf(*setting->kinds[static_cast<std::size_t>(filterIndex) - 1]);
}

fs::path toPath(const QString& path)
{
    return core::pathFromUtf8(path.toStdString());
}

enum class Overwrite { Cancelled, NoFile, Confirmed };

// Asks before an existing file is replaced. Nothing is copied or removed yet: that is the work of
// the transaction that writes the new files, so that a failure leaves every file as it was.
Overwrite confirmOverwrite(UiSeam& ui, const QString& path)
{
    if (!core::fileExists(toPath(path)))
        return Overwrite::NoFile;
    const QString question = path + QLatin1Char('\r') + QStringLiteral("Dosyası var. Üzerine yazılsınmı?");
    if (ui.ShowBox(question, QStringLiteral("Uyarı"), BoxStyle::OkCancelQuestion) != IdOk)
        return Overwrite::Cancelled;
    return Overwrite::Confirmed;
}

bool sameFile(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    return a == b || fs::equivalent(a, b, ec);
}

void plainSave(UiSeam& ui, const QString& path, const core::LineList& lines)
{
    // The new list and the backup of the old file are put in place together, or neither.
    const fs::path target = toPath(path);
    core::PendingListFile file(target, lines);
    core::FileTransaction transaction;
    transaction.replace(target, file.release(), core::backupPathOf(target));
    transaction.commit();
    ui.plainMessage(path + QStringLiteral(" Kaydedildi"));
}

// A file the user agreed to replace, with the name of its backup.
struct Confirmed
{
    fs::path file;
    fs::path backup;
};

// Cancel at a question of the pair: the files confirmed before it are backed up and removed, as the
// questions promised, and nothing is written.
void removeConfirmed(const std::vector<Confirmed>& confirmed)
{
    core::FileTransaction transaction;
    for (const Confirmed& c : confirmed)
        transaction.remove(c.file, c.backup);
    transaction.commit();
}

void saveJobPair(SaveContext& ctx, const QString& chosen, bool chosenConfirmed)
{
    const JobPaths paths = jobPathsOf(chosen);
    core::rebuildJobHeaders(ctx.ws, paths.jobName, core::currentJobTime());
    if (ctx.listsChanged)
        ctx.listsChanged();
    const fs::path chosenPath = toPath(chosen);
    const fs::path dat = toPath(paths.dat);
    const fs::path inx = toPath(paths.inx);
    // The chosen file has been asked about already; when it is the DAT or INX file itself, its
    // backup keeps the name of the chosen file and it is not asked about again.
    std::vector<Confirmed> confirmed;
    fs::path datBackup = core::jobBackupPathOf(dat, ".~DAT");
    fs::path inxBackup = core::jobBackupPathOf(inx, ".~INX");
    bool datAsked = false;
    bool inxAsked = false;
    if (chosenConfirmed) {
        if (sameFile(chosenPath, dat)) {
            datBackup = core::backupPathOf(chosenPath);
            datAsked = true;
        } else if (sameFile(chosenPath, inx)) {
            inxBackup = core::backupPathOf(chosenPath);
            inxAsked = true;
        }
        confirmed.push_back({chosenPath, core::backupPathOf(chosenPath)});
    }
    const auto ask = [&](const QString& path, const fs::path& file, const fs::path& backup, bool asked) {
        if (asked)
            return true;
        const auto outcome = confirmOverwrite(ctx.ui, path);
        if (outcome == Overwrite::Cancelled) {
            removeConfirmed(confirmed);
            return false;
        }
        if (outcome == Overwrite::Confirmed)
            confirmed.push_back({file, backup});
        return true;
    };
    if (!ask(paths.dat, dat, datBackup, datAsked) || !ask(paths.inx, inx, inxBackup, inxAsked))
        return;

    // Both lists are written in full before anything is replaced; then the chosen file, the DAT and
    // the INX file change together, or none of them does.
    core::PendingListFile datFile(dat, ctx.ws.AngleList);
    core::PendingListFile inxFile(inx, ctx.ws.IndexList);
    core::FileTransaction transaction;
    for (const Confirmed& c : confirmed)
        if (!sameFile(c.file, dat) && !sameFile(c.file, inx))
            transaction.remove(c.file, c.backup);
    transaction.replace(dat, datFile.release(), datBackup);
    transaction.replace(inx, inxFile.release(), inxBackup);
    transaction.commit();
    ctx.ui.plainMessage(paths.dat + QLatin1Char('\r') + paths.inx + QLatin1Char('\r') + QStringLiteral("Kaydedildi"));
}

} // namespace

void KaydetClick(SaveContext& context)
{
    if (context.tab < 1 || context.tab > 3)
        return;
    const auto answer = runSaveDialog(context);
    if (!answer)
        return;
    const QString chosen = QDir::toNativeSeparators(answer->path);
    const auto overwrite = confirmOverwrite(context.ui, chosen);
    if (overwrite == Overwrite::Cancelled)
        return;
    if (const auto pointFile = chosenPointFile(context, answer->filterIndex)) {
        savePointFile(context.ws, context.ui, chosen, *pointFile, context.dialog.pointFile);
        return;
    }
    const bool plain = context.tab == 2 || (context.tab == 1 && isRawSource(context.ws));
    if (plain) {
        plainSave(context.ui, chosen, context.tab == 1 ? context.ws.AngleList : context.ws.CoordList);
        return;
    }
    if (context.tab == 1) {
        saveJobPair(context, chosen, overwrite == Overwrite::Confirmed);
    } else if (context.exportDrawing) {
        // The export's transaction makes the backup as it replaces the old drawing, so a failed export
        // leaves the old drawing and its older backup in place.
        context.exportDrawing(chosen, answer->filterIndex);
    }
}

} // namespace m47
