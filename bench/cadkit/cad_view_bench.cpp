// Redraws of the CAD view: a million labelled points with 800,000 station rays, drawn into a
// 1600 x 900 image at the whole-drawing zoom and zoomed to a thousandth of the area, with the
// building of the view's index and a yardstick: reading every point once and clearing the image,
// the least any redraw of the whole drawing must do. Counters give the bytes per point of the
// document and of the index.
//
//   cad_view_bench [--benchmark_...]      (QT_QPA_PLATFORM defaults to offscreen)
//   CAD_VIEW_BENCH_IMAGES=dir cad_view_bench   also saves the two redraws as PNG files in dir

#include "cadkit/CadKit.h"
#include "cadkit/KitDocument.h"
#include "cadkit/KitState.h"
#include "cadkit/View.h"

#include <QApplication>
#include <QDir>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <random>

namespace {

constexpr int Width = 1600;
constexpr int Height = 900;
constexpr int Sites = 2000;
constexpr int StationsPerSite = 100;
constexpr int ObservationsPerStation = 4;
constexpr std::size_t Points = std::size_t{Sites} * StationsPerSite * (ObservationsPerStation + 1);

// Jobs scattered over a 100 km square of national grid coordinates; in each, a traverse of
// stations 80 to 200 m apart, and from each station four points observed 5 to 250 m away. Points
// and rays go in as the plot adds them: a station, then each observation and its ray.
void fillDrawing(cadkit::CadDocHandle doc)
{
    std::mt19937_64 random(47);
    std::uniform_real_distribution<double> east(400000.0, 500000.0);
    std::uniform_real_distribution<double> north(4400000.0, 4500000.0);
    std::uniform_real_distribution<double> turn(0.0, 2 * std::numbers::pi);
    std::uniform_real_distribution<double> leg(80.0, 200.0);
    std::uniform_real_distribution<double> shot(5.0, 250.0);
    std::uniform_real_distribution<double> height(900.0, 1100.0);
    char name[16];
    unsigned number = 0;
    const auto add = [&](double x, double y, double z) {
        const cadkit::CadPointHandle p = cadkit::CadAddPoint(doc, x, y, z);
        std::snprintf(name, sizeof name, "P%06u", number++ % 1000000u);
        cadkit::CadPointPutText(p, name);
    };
    for (int site = 0; site < Sites; ++site) {
        double sx = east(random);
        double sy = north(random);
        for (int station = 0; station < StationsPerSite; ++station) {
            const double a = turn(random);
            sx += leg(random) * std::cos(a);
            sy += leg(random) * std::sin(a);
            const double sz = height(random);
            add(sx, sy, sz);
            for (int i = 0; i < ObservationsPerStation; ++i) {
                const double b = turn(random);
                const double d = shot(random);
                const double x = sx + d * std::cos(b);
                const double y = sy + d * std::sin(b);
                const double z = height(random);
                add(x, y, z);
                cadkit::CadAddLine(doc, sx, sy, sz, x, y, z);
            }
        }
    }
    cadkit::CadUpdate(doc);
}

struct Fixture
{
    cadkit::CadDocHandle doc = nullptr;
    std::unique_ptr<cadkit::View> view;
    QImage image{Width, Height, QImage::Format_RGB32};
    double wholeScale = 0.0;

    Fixture()
    {
        // The host's set-up of the document.
        doc = cadkit::CadCreate();
        cadkit::CadPutPointMode(doc, cadkit::PointModeStyled);
        cadkit::CadAddPntStyle(doc, "Pnt", 0, 1.0, "Cad__32.vcf", 0.5, 1.0);
        cadkit::CadPntStylePutDrawMode(cadkit::CadGetPntStyleByName(doc, "Pnt"), cadkit::DrawModeMarkAndName);
        cadkit::CadSetCurPntStyleByName(doc, "Pnt");
        fillDrawing(doc);
        view = std::make_unique<cadkit::View>(doc, nullptr);
        view->resize(Width, Height);
        view->execute(cadkit::CmdZoomExtents);
        wholeScale = view->transform().scale;
    }
    ~Fixture()
    {
        view.reset();
        cadkit::CadDelete(doc);
    }

    // A thousandth of the whole drawing's area, about the first station.
    void zoomIn()
    {
        const cadkit::Document::Point& station = doc->points().front();
        view->setView(station.x, station.y, wholeScale * std::sqrt(1000.0));
    }

    void save(const char* name)
    {
        const QString dir = qEnvironmentVariable("CAD_VIEW_BENCH_IMAGES");
        if (!dir.isEmpty())
            image.save(QDir(dir).filePath(QString::fromLatin1(name)));
    }
};

Fixture* fixture = nullptr;

std::size_t documentBytes(const cadkit::Document& doc)
{
    std::size_t texts = 0;
    for (std::size_t i = 0; i < doc.points().size(); ++i)
        texts += doc.pointText(i).size();
    return doc.points().capacity() * sizeof(cadkit::Document::Point) + texts
           + doc.lines().capacity() * sizeof(cadkit::DrawingLine);
}

void memoryCounters(benchmark::State& state)
{
    const double points = static_cast<double>(fixture->doc->points().size());
    state.counters["points"] = points;
    state.counters["lines"] = static_cast<double>(fixture->doc->lines().size());
    state.counters["doc_B_per_point"] = static_cast<double>(documentBytes(*fixture->doc)) / points;
    state.counters["index_B_per_point"] = static_cast<double>(fixture->view->indexMemoryBytes()) / points;
}

void BM_RedrawWhole(benchmark::State& state)
{
    fixture->view->execute(cadkit::CmdZoomExtents);
    for (auto _ : state)
        fixture->view->renderDrawing(fixture->image);
    fixture->save("whole.png");
    memoryCounters(state);
}

void BM_RedrawThousandth(benchmark::State& state)
{
    fixture->zoomIn();
    for (auto _ : state)
        fixture->view->renderDrawing(fixture->image);
    fixture->save("thousandth.png");
    const cadkit::Bounds shown = fixture->view->transform().visible();
    double inSight = 0;
    for (const cadkit::Document::Point& p : fixture->doc->points())
        inSight += p.x >= shown.minX && p.x <= shown.maxX && p.y >= shown.minY && p.y <= shown.maxY;
    state.counters["points_in_sight"] = inSight;
    fixture->view->execute(cadkit::CmdZoomExtents);
}

void BM_Regenerate(benchmark::State& state)
{
    for (auto _ : state)
        fixture->view->execute(cadkit::CmdRegen);
    memoryCounters(state);
}

// Reads each point's place once and clears the image: what no redraw of everything can skip.
void BM_Yardstick(benchmark::State& state)
{
    for (auto _ : state) {
        fixture->image.fill(0u);
        double sum = 0.0;
        for (const cadkit::Document::Point& p : fixture->doc->points())
            sum += p.x + p.y;
        benchmark::DoNotOptimize(sum);
        benchmark::ClobberMemory();
    }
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
    const auto measure = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(false);
    };
    measure(benchmark::RegisterBenchmark("Yardstick/read_points_clear_image", BM_Yardstick));
    measure(benchmark::RegisterBenchmark("Redraw/whole_drawing", BM_RedrawWhole));
    measure(benchmark::RegisterBenchmark("Redraw/thousandth_of_area", BM_RedrawThousandth));
    measure(benchmark::RegisterBenchmark("Regenerate/index", BM_Regenerate));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixture = nullptr;
    return 0;
}
