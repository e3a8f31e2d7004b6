// A big LandXML 1.2 document for the readers' benchmark: set-ups of 50 observations each, every
// set-up on its own coordinates and oriented by an azimuth, the observations in grads and metres.
#include "bench/survey/Generators.h"

#include <cstdio>
#include <string>

namespace {

constexpr std::size_t kPerSetup = 50;

void appendFormatted(std::string& out, const char* format, auto... values)
{
    char buffer[320];
    const int length = std::snprintf(buffer, sizeof buffer, format, values...);
    out.append(buffer, static_cast<std::size_t>(length));
}

std::string makeBigLandXml(std::size_t observations)
{
    std::string out;
    out.reserve(observations * 230 + 1024);
    out += "<?xml version=\"1.0\" encoding=\"windows-1254\"?>\r\n"
           "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\r\n"
           "  <Units>\r\n"
           "    <Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" volumeUnit=\"cubicMeter\" "
           "temperatureUnit=\"celsius\" pressureUnit=\"milliBars\" angularUnit=\"grads\" directionUnit=\"grads\"/>\r\n"
           "  </Units>\r\n"
           "  <CgPoints>\r\n"
           "    <CgPoint name=\"N1\" code=\"N\xDDRENGA\">4500000.000 500000.000 100.000</CgPoint>\r\n"
           "  </CgPoints>\r\n"
           "  <Survey>\r\n";
    for (std::size_t i = 0; i < observations; ++i) {
        const std::size_t setup = i / kPerSetup;
        if (i % kPerSetup == 0) {
            if (i > 0)
                out += "    </InstrumentSetup>\r\n";
            appendFormatted(out,
                            "    <InstrumentSetup id=\"s%zu\" stationName=\"ST%zu\" instrumentHeight=\"%.3f\">\r\n"
                            "      <InstrumentPoint>%.3f %.3f %.3f</InstrumentPoint>\r\n"
                            "      <Backsight azimuth=\"%.4f\" circle=\"0.0000\"/>\r\n",
                            setup, setup, 1.4 + static_cast<double>(setup % 30) / 100.0,
                            4500000.0 + static_cast<double>(setup) * 37.5,
                            500000.0 + static_cast<double>(setup) * 12.25, 100.0 + static_cast<double>(setup % 17),
                            static_cast<double>((setup * 37) % 400));
        }
        appendFormatted(out,
                        "      <RawObservation horizAngle=\"%.4f\" zenithAngle=\"%.4f\" slopeDistance=\"%.3f\" "
                        "targetHeight=\"%.3f\">\r\n"
                        "        <TargetPoint name=\"%s%zu\" code=\"%s\"/>\r\n"
                        "      </RawObservation>\r\n",
                        static_cast<double>((i * 7919) % 4000000) / 10000.0,
                        95.0 + static_cast<double>(i % 1000) / 100.0, 5.0 + static_cast<double>(i % 2500) / 10.0,
                        1.3 + static_cast<double>(i % 5) / 10.0,
                        i % 10 == 0 ? "\xC7"
                                      "E"
                                    : "P",
                        i,
                        i % 3 == 0 ? "A\xD0"
                                     "A\xC7"
                                   : "YOL");
    }
    if (observations > 0)
        out += "    </InstrumentSetup>\r\n";
    out += "  </Survey>\r\n</LandXML>\r\n";
    return out;
}

} // namespace

M47_SURVEY_GENERATOR(LandXml, "LANDXML", "big.xml", makeBigLandXml);
