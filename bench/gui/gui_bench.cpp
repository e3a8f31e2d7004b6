// Opens a 1,000,000-line file in the real main window, by the open path (OpenFile) and by a drop,
// and measures the time until the list has been painted; saves a 1,000,000-line list against
// copying a file of its size. Counters: the process's peak resident
// memory, the resident memory with the window up and nothing loaded, and with the file loaded.
//
//   gui_bench [--benchmark_...]      (QT_QPA_PLATFORM defaults to offscreen)

#include "app/Ana.h"
#include "base/FileTransaction.h"
#include "bench/generate.h"
#include "ui/UiSeam.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

constexpr std::size_t Lines = 1'000'000;

// Answers every box with OK, the open dialog with Cancel and the save dialog with `saveAs`; a box
// in a benchmark is a failure, the message after a save is not.
class SilentUi : public m47::UiSeam
{
public:
    int boxes = 0;
    int saved = 0;
    QString saveAs;
    int ShowBox(const QString& text, const QString&, m47::BoxStyle) override
    {
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
        ++boxes;
        return m47::IdOk;
    }
    void plainMessage(const QString& text) override
    {
        if (text.endsWith(QStringLiteral("Kaydedildi")))
            ++saved;
        else
            ShowBox(text, {}, m47::BoxStyle::Ok);
    }
    std::optional<m47::FileDialogAnswer> openFile(const m47::FileDialogRequest&) override { return {}; }
    std::optional<m47::FileDialogAnswer> saveFile(const m47::FileDialogRequest&) override
    {
        if (saveAs.isEmpty())
            return {};
        return m47::FileDialogAnswer{saveAs, 1};
    }
    std::optional<QString> chooseColumns(const QStringList&, const QString& current) override { return current; }
    // The benchmarks save lists, never point files.
    std::optional<m47::PointFileChoices> pointFileOptions(const m47::PointFileRequest&,
                                                          const m47::PointFileChoices&) override
    {
        return {};
    }
};

// Counts the paintings of a list's viewport.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

double megabytes(long long bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

long long peakResidentBytes()
{
#ifndef _WIN32
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<long long>(usage.ru_maxrss) * 1024; // kilobytes on Linux
#else
    return 0;
#endif
}

long long residentBytes()
{
#ifdef __linux__
    long long pages = 0;
    long long resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
#else
    return 0;
#endif
}

struct Fixture
{
    QTemporaryDir dir;
    SilentUi ui;
    PaintCounter painted;
    std::unique_ptr<m47::TAnaForm> form;
    QString m47;
    QString ncn;
    long long idleResident = 0; // the window up, nothing loaded

    Fixture()
    {
        m47 = dir.filePath(QStringLiteral("big.m47"));
        ncn = dir.filePath(QStringLiteral("big.ncn"));
        bench::writeM47(m47.toStdString(), Lines);
        bench::writeNcn(ncn.toStdString(), Lines);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
        m47::AppOptions options;
        options.settingsOrganization = QStringLiteral("Tavo-Bench");
        form = std::make_unique<m47::TAnaForm>(std::move(options), &ui);
        form->show();
        QCoreApplication::processEvents();
        form->ListBox1->viewport()->installEventFilter(&painted);
        idleResident = residentBytes();
    }

    // Runs the event loop until the angle list has been painted once more.
    void waitForListPainted(int before)
    {
        while (painted.paints == before)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    void drop(const QString& path)
    {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        // As in a real drag, the window is entered first; that makes it the drop's target.
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &enter);
        QDropEvent event(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &event);
    }
};

Fixture* fixture = nullptr;

void report(benchmark::State& state, const QString& path)
{
    state.counters["file_MB"] = megabytes(QFileInfo(path).size());
    state.counters["lines_shown"] = static_cast<double>(fixture->form->ListBox1->model()->rowCount());
    state.counters["peak_rss_MB"] = megabytes(peakResidentBytes());
    state.counters["rss_idle_MB"] = megabytes(fixture->idleResident);
    state.counters["rss_loaded_MB"] = megabytes(residentBytes());
    if (fixture->ui.boxes > 0)
        state.SkipWithError("a message box was shown");
}

// The slowest open of the run: the first one in a fresh process, whose memory is new to it, is what
// a user who starts the program with a file waits for.
void reportSlowest(benchmark::State& state, double slowestSeconds)
{
    state.counters["slowest_ms"] = slowestSeconds * 1e3;
}

void BM_OpenFile(benchmark::State& state, const QString* path)
{
    double slowest = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const int before = fixture->painted.paints;
        fixture->form->OpenFile(*path);
        fixture->waitForListPainted(before);
        slowest = std::max(slowest, static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
    report(state, *path);
    reportSlowest(state, slowest);
}

void BM_Drop(benchmark::State& state, const QString* path)
{
    double slowest = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const int before = fixture->painted.paints;
        fixture->drop(*path);
        fixture->waitForListPainted(before);
        slowest = std::max(slowest, static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
    report(state, *path);
    reportSlowest(state, slowest);
}

// Saves the loaded 1,000,000-line coordinate list from tab 2 with the save button, against
// copying a file of the same size in the same iteration (the yardstick: the same bytes written),
// and against that copy put on stable storage as the save puts its file (copy, then fsync).
void BM_SaveList(benchmark::State& state)
{
    Fixture& f = *fixture;
    f.form->OpenFile(f.ncn);
    f.form->Page->setCurrentIndex(2);
    const QString target = f.dir.filePath(QStringLiteral("saved.ncn"));
    const QString copy = f.dir.filePath(QStringLiteral("copy.ncn"));
    const QString durableCopy = f.dir.filePath(QStringLiteral("durable.ncn"));
    f.ui.saveAs = QDir::toNativeSeparators(target);
    f.ui.saved = 0; // counted again for each run of the benchmark (repetitions)
    double saveSeconds = 0;
    double copySeconds = 0;
    double durableSeconds = 0;
    for (auto _ : state) {
        QFile::remove(target);
        QFile::remove(copy);
        QFile::remove(durableCopy);
        QElapsedTimer clock;
        clock.start();
        f.form->Kaydet->click();
        const qint64 saveNs = clock.nsecsElapsed();
        clock.restart();
        std::filesystem::copy_file(target.toStdString(), copy.toStdString());
        const qint64 copyNs = clock.nsecsElapsed();
        clock.restart();
        std::filesystem::copy_file(target.toStdString(), durableCopy.toStdString());
        core::syncFile(durableCopy.toStdString());
        const qint64 durableNs = clock.nsecsElapsed();
        durableSeconds += static_cast<double>(durableNs) / 1e9;
        saveSeconds += static_cast<double>(saveNs) / 1e9;
        copySeconds += static_cast<double>(copyNs) / 1e9;
        state.SetIterationTime(static_cast<double>(saveNs) / 1e9);
    }
    f.ui.saveAs.clear();
    state.counters["file_MB"] = megabytes(QFileInfo(target).size());
    state.counters["copy_s"] = copySeconds / static_cast<double>(state.iterations());
    state.counters["save_vs_copy"] = saveSeconds / copySeconds;
    state.counters["durable_copy_s"] = durableSeconds / static_cast<double>(state.iterations());
    state.counters["save_vs_durable_copy"] = saveSeconds / durableSeconds;
    if (f.ui.saved != static_cast<int>(state.iterations()))
        state.SkipWithError("the list was not saved");
    QFile::remove(target);
    QFile::remove(copy);
    QFile::remove(durableCopy);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Fixture data;
    fixture = &data;
    const auto measure
        = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3); };
    measure(benchmark::RegisterBenchmark("OpenFile/m47_1M_lines", BM_OpenFile, &data.m47));
    measure(benchmark::RegisterBenchmark("OpenFile/ncn_1M_lines", BM_OpenFile, &data.ncn));
    measure(benchmark::RegisterBenchmark("Drop/m47_1M_lines", BM_Drop, &data.m47));
    measure(benchmark::RegisterBenchmark("Drop/ncn_1M_lines", BM_Drop, &data.ncn));
    benchmark::RegisterBenchmark("Save/ncn_1M_lines_tab2", BM_SaveList)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixture = nullptr;
    return 0;
}
