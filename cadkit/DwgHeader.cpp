#include "cadkit/DwgHeader.h"

#include "cadkit/DwgObjects.h"

namespace cadkit::dwg {

namespace {

void writeUcs(BitWriter& out)
{
    out.point3Bit(0.0, 0.0, 0.0); // UCSORG
    out.point3Bit(1.0, 0.0, 0.0); // UCSXDIR
    out.point3Bit(0.0, 1.0, 0.0); // UCSYDIR
    out.ref(RefCode::HardPointer, 0); // UCSNAME
    out.ref(RefCode::HardPointer, 0); // orthographic reference
    out.bitShort(0); // orthographic view
    out.ref(RefCode::HardPointer, 0); // base UCS
    for (int i = 0; i < 6; ++i)
        out.point3Bit(0.0, 0.0, 0.0); // origins of the top, bottom, left, right, front and back UCS
}

// One space: insertion base, extents, limits, elevation and UCS.
void writeSpace(BitWriter& out, const double extMin[3], const double extMax[3])
{
    out.point3Bit(0.0, 0.0, 0.0); // INSBASE
    out.point3Bit(extMin[0], extMin[1], extMin[2]);
    out.point3Bit(extMax[0], extMax[1], extMax[2]);
    out.point2Raw(0.0, 0.0); // LIMMIN
    out.point2Raw(kLimits[0], kLimits[1]);
    out.bitDouble(0.0); // ELEVATION
    writeUcs(out);
}

} // namespace

void writeHeaderVariables(BitWriter& out, const DrawingPlan& plan, const FileStamp& stamp)
{
    out.bitDouble(412148564080.0);
    out.bitDouble(1.0);
    out.bitDouble(1.0);
    out.bitDouble(1.0);
    for (int i = 0; i < 4; ++i)
        out.text("");
    out.bitLong(24);
    out.bitLong(0);
    out.ref(RefCode::HardPointer, 0); // current viewport entity

    out.bit(true); // DIMASO
    out.bit(true); // DIMSHO
    out.bit(false); // PLINEGEN
    out.bit(false); // ORTHOMODE
    out.bit(true); // REGENMODE
    out.bit(true); // FILLMODE
    out.bit(false); // QTEXTMODE
    out.bit(true); // PSLTSCALE
    out.bit(false); // LIMCHECK
    out.bit(true); // USRTIMER
    out.bit(false); // SKPOLY
    out.bit(false); // ANGDIR
    out.bit(false); // SPLFRAME
    out.bit(false); // MIRRTEXT
    out.bit(true); // WORLDVIEW
    out.bit(true); // TILEMODE
    out.bit(false); // PLIMCHECK
    out.bit(true); // VISRETAIN
    out.bit(false); // DISPSILH
    out.bit(false); // PELLIPSE
    out.bitShort(1); // PROXYGRAPHICS
    out.bitShort(3020); // TREEDEPTH
    out.bitShort(kLinearUnits);
    out.bitShort(kLinearPrecision);
    out.bitShort(0); // AUNITS
    out.bitShort(4); // AUPREC
    out.bitShort(1); // ATTMODE
    out.bitShort(kPointMode);
    for (int i = 0; i < 5; ++i)
        out.bitShort(0); // USERI1-5
    out.bitShort(8); // SPLINESEGS
    out.bitShort(6); // SURFU
    out.bitShort(6); // SURFV
    out.bitShort(6); // SURFTYPE
    out.bitShort(6); // SURFTAB1
    out.bitShort(6); // SURFTAB2
    out.bitShort(6); // SPLINETYPE
    out.bitShort(3); // SHADEDGE
    out.bitShort(70); // SHADEDIF
    out.bitShort(0); // UNITMODE
    out.bitShort(64); // MAXACTVP
    out.bitShort(4); // ISOLINES
    out.bitShort(0); // CMLJUST
    out.bitShort(50); // TEXTQLTY
    out.bitDouble(1.0); // LTSCALE
    out.bitDouble(plan.textHeight()); // TEXTSIZE
    out.bitDouble(0.05); // TRACEWID
    out.bitDouble(0.1); // SKETCHINC
    out.bitDouble(0.0); // FILLETRAD
    out.bitDouble(0.0); // THICKNESS
    out.bitDouble(0.0); // ANGBASE
    out.bitDouble(plan.pointSize()); // PDSIZE
    out.bitDouble(0.0); // PLINEWID
    for (int i = 0; i < 5; ++i)
        out.bitDouble(0.0); // USERR1-5
    for (int i = 0; i < 4; ++i)
        out.bitDouble(0.0); // CHAMFERA-D
    out.bitDouble(0.5); // FACETRES
    out.bitDouble(1.0); // CMLSCALE
    out.bitDouble(1.0); // CELTSCALE
    out.text("acad"); // MENUNAME
    out.bitLong(stamp.julianDay); // TDCREATE
    out.bitLong(stamp.milliseconds);
    out.bitLong(stamp.julianDay); // TDUPDATE
    out.bitLong(stamp.milliseconds);
    out.bitLong(0); // TDINDWG
    out.bitLong(0);
    out.bitLong(0); // TDUSRTIMER
    out.bitLong(0);
    out.color(kColorByLayer); // CECOLOR
    out.handle(0, plan.nextHandle()); // HANDSEED
    out.ref(RefCode::HardPointer, Layer0); // CLAYER
    out.ref(RefCode::HardPointer, StyleStandard); // TEXTSTYLE
    out.ref(RefCode::HardPointer, LtypeByLayer); // CELTYPE
    out.ref(RefCode::HardPointer, DimstyleStandard); // DIMSTYLE
    out.ref(RefCode::HardPointer, MlineStyleStandard); // CMLSTYLE
    out.bitDouble(0.0); // PSVPSCALE

    const double noneMin[3] = {kNoExtentMin, kNoExtentMin, kNoExtentMin};
    const double noneMax[3] = {kNoExtentMax, kNoExtentMax, kNoExtentMax};
    writeSpace(out, noneMin, noneMax); // paper space
    const double modelMin[3] = {plan.headerExtMin(0), plan.headerExtMin(1), plan.headerExtMin(2)};
    const double modelMax[3] = {plan.headerExtMax(0), plan.headerExtMax(1), plan.headerExtMax(2)};
    writeSpace(out, modelMin, modelMax);

    writeDimensionVariables(out);
    out.ref(RefCode::HardPointer, StyleStandard); // DIMTXSTY
    for (int i = 0; i < 4; ++i)
        out.ref(RefCode::HardPointer, 0); // DIMLDRBLK, DIMBLK, DIMBLK1, DIMBLK2
    out.bitShort(kLineweightByBlock); // DIMLWD
    out.bitShort(kLineweightByBlock); // DIMLWE

    for (Handle control : {BlockControl, LayerControl, StyleControl, LtypeControl, ViewControl, UcsControl,
                           VportControl, AppidControl, DimstyleControl, VpEntHdrControl})
        out.ref(RefCode::HardOwner, control);
    out.ref(RefCode::HardPointer, GroupDict);
    out.ref(RefCode::HardPointer, MlineStyleDict);
    out.ref(RefCode::HardOwner, NamedObjects);
    out.bitShort(1); // TSTACKALIGN
    out.bitShort(70); // TSTACKSIZE
    out.text(""); // HYPERLINKBASE
    out.text(""); // STYLESHEET
    out.ref(RefCode::HardPointer, LayoutDict);
    out.ref(RefCode::HardPointer, PlotSettingsDict);
    out.ref(RefCode::HardPointer, PlotStyleDict);
    // CELWEIGHT BYLAYER, lineweights not shown (0x200), long names (0x800), plot styles by colour (0x2000).
    out.bitLong(kLineweightByLayer | 0x200 | 0x800 | 0x2000);
    out.bitShort(kInsertionUnits);
    out.bitShort(0); // CEPSNTYPE: BYLAYER
    out.text(stamp.guid); // FINGERPRINTGUID
    out.text(stamp.guid); // VERSIONGUID
    out.ref(RefCode::HardPointer, PaperSpace);
    out.ref(RefCode::HardPointer, ModelSpace);
    out.ref(RefCode::HardPointer, LtypeByLayer);
    out.ref(RefCode::HardPointer, LtypeByBlock);
    out.ref(RefCode::HardPointer, LtypeContinuous);
    for (int i = 0; i < 4; ++i)
        out.bitShort(0);
}

} // namespace cadkit::dwg
