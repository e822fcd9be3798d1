#pragma once

#include <cstddef>
#include <numbers>

// The tunables of the cut-out, one struct a stage, each with why it has its
// value. Callers pass them in (the app, the tool and the tests run the same
// pipeline with the settings they choose); the defaults are the engine's own.
// Shares of "the longer side" are of the image the stage works on; levels are
// 8-bit colour units.
namespace photo_analysis::cut_out {

// The sizes the cut-out works at.
struct SizeOptions {
    // The subject is found with the photo's longer side shrunk to this: GrabCut
    // and the wall's field are fast there, and a device's outline still a step
    // of a pixel or two.
    int workingSide = 320;
    // Its edges are placed and snapped to the photo's own at this longer side:
    // fine enough for the largest driver image.
    int refineSide = 1024;
};

// A photo with real transparency: what it shows is what is opaque.
struct AlphaOptions {
    // Its border is transparent along this share of it at least: a cut-out
    // trimmed to what it holds is opaque wherever that touches the border...
    double transparentBorderShare = 0.02;
    // ...where a pixel counts as transparent under this alpha.
    int transparentAlpha = 16;
};

// A product shot: the device alone on a background of one flat colour, as a
// maker's photo on white is, its border within a few levels of that colour.
struct ProductShotOptions {
    // The border is that colour within this many levels (the distance of each
    // pixel from the border's median colour)...
    double flatLevels = 3.0;
    // ...all but this share of it: a part of the device crossing the border, or
    // the ringing JPEG leaves beside it...
    double strayShare = 0.03;
    // ...or all but a few stretches of it, where the device or the soft shadow
    // under it runs off the photo, in and out on each side at most, together
    // no more than this share of it. A wall's noise and fall-off stray from
    // its median in hundreds of places.
    int crossings = 8;
    double crossedShare = 0.4;
    // What departs from that colour by more than this many levels is the
    // device: twice the border's flatness, so that a white product a few levels
    // under the background's white still stands out.
    double tolerance = 6.0;
    // Where a rim departing by more than that fades to this many levels (the
    // border's flatness), it still closes the device's outline.
    double faintRim = 3.0;
    // A piece of the background's shade that departs from it by more than this
    // many times the tolerance where it meets it is a side of the device, not
    // a shadow fading into the background...
    double crispEdge = 3.0;
    // ...and so is one that rises from the background by more than this share
    // of the tolerance in a pixel where it meets it: a shadow fades in over
    // its penumbra, a level or two a pixel, a side steps up at its edge.
    double edgeStep = 0.5;
};

// GrabCut, one stage of the cut-out.
struct GrabCutOptions {
    // A couple of iterations settle its colour models from seeds this good.
    int iterations = 2;
    // On a textured wall it starts from a band of probable background this share
    // of the working side wide.
    double borderBand = 0.03;
    // The standard deviation of the fixed noise added there, 8-bit units: on a
    // plain band the colour models grow so narrow that JPEG ringing reads as subject.
    double dither = 6.0;
};

// The wall's field, fitted to the border band and then to all the wall seen.
struct FieldOptions {
    // The band along the border the field is fitted to, a share of the working
    // side: a device rarely reaches into it.
    double band = 0.04;
    // Band noise about the field above which a wall is textured (wood, stone,
    // fabric) and the field does not stand for it; plain and graded walls stay
    // within a few levels.
    double texturedNoise = 8.0;
    // Departures are averaged over this many working pixels: noise makes no subject.
    double smoothing = 1.0;
    // Least squares over the band, then again without the samples that strayed:
    // three passes settle a field that a subject crossing the border bent.
    int fitPasses = 3;
    // A sample more than this many spreads off the fit is no wall.
    double outlierSpreads = 3.0;
    // The first cut, about the band's median colour, before any fit: wide,
    // since a graded wall spreads far from its median...
    double medianCutSpreads = 4.0;
    // ...and never under a few levels, for a wall of one colour to the level.
    double medianCutFloor = 4.0;
    // A spread is never taken under half a level: on a flat wall the rounding
    // to whole levels alone would drop samples as outliers.
    double leastSpread = 0.5;
    // A wall departs from its field by its noise alone; the subject by more
    // than this many spreads of it...
    double departureSpreads = 4.0;
    // ...and never by less than a few levels, where the noise is all but nil.
    double minimumDeparture = 3.0;
    // The field fitted again this many times to all of the wall the last fit
    // holds, clear by this many working pixels of what departs from it.
    int wholeWallFits = 1;
    int wholeWallClearance = 2;
    // Pixels darker than the field by this share of a departure are left out
    // of that fit: a shadow's soft rim is no wall in the light.
    double wholeWallShade = 0.5;
    // What departs is left out of that fit with a change of tint counted this
    // many times a change of lightness: light the curve does not follow
    // brightens or darkens the wall and leaves its tint, and a device of the
    // wall's lightness (a cool grey plate on a warm white wall) is no wall.
    double wholeWallTintWeight = 1.5;
};

// What departs from the field.
struct DepartureOptions {
    // Averaging spreads a strong edge's departure onto the wall beside it: a
    // pixel must also depart by this share of the threshold on its own.
    double ownShare = 0.5;
};

// The soft shadows taken off the field's subject.
struct ShadowOptions {
    // A shadow leaves at least this share of the wall's brightness: darker is
    // a dark device, not its shade.
    double darkest = 0.4;
    // A shadow is never brighter than the wall it falls on.
    double lightest = 1.0;
    // The wall's colour beside a pixel is read from the lit wall within about
    // this share of the longer side...
    double nearWallShare = 0.06;
    // ...in full where that much of it at least lies (the Gaussian's weight),
    // less and less deeper in a subject, where the field stands alone.
    double nearWallWeight = 0.05;
    // A shadow darkens every channel alike: what is left of a pixel's colour
    // once the wall's, scaled, is taken off lies within this many levels...
    double tintLevels = 3.0;
    // ...or this many spreads of the wall's noise. A device of nearly the wall's
    // shade (cream on white) leaves more: its own tint.
    double tintNoiseSpreads = 2.5;
    // The grey is smoothed over this many pixels before slopes are read, so
    // that noise makes no sharp edges.
    double edgeSmoothing = 0.7;
    // A slope of at least this many levels a pixel, and of this many spreads
    // of the wall's noise (a grainier photo, or one taken small, has steeper
    // slopes of grain alone)...
    double sharpSlope = 1.0;
    double sharpNoiseSpreads = 1.0;
    // ...that is this share of the rise over `riseWindow` pixels around is a
    // device's outline, a step of a pixel or two that a shadow never has.
    double sharpShare = 0.3;
    int riseWindow = 5;
    // Where a face meets the wall its outline is such a step against the
    // rise over this many pixels around too. The foot of a shadow's ramp,
    // where it meets the flat wall, is as steep as a step only against the
    // few pixels about it, half of them flat.
    int outlineWindow = 7;
    // A soft shadow is a ramp: at the working size its brightness changes by at
    // least this many levels a pixel, where a device's flat side does not...
    double ramp = 0.35;
    // ...and by more than this many spreads of the wall's noise, which makes
    // slopes too.
    double rampNoiseSpreads = 0.8;
    // A stretch the flood took is a device's shaded side, not a shadow, when
    // less than this share of its rim is open to the lit wall: a shadow fades
    // into the wall, a side is parted from it by the device's outline.
    double sideEdgeShare = 0.15;
    // A shadow's core may be flat, past its ramp: a flat stretch of the wall's
    // shade is taken when the ramp taken borders this share of its rim; a
    // device's flat face is bordered by its edge.
    double coreShare = 0.3;
    // Or where, broader than a strand, its colour departs from every shade of
    // the device's along its rim by more than these many levels, and from the
    // wall's beside it by under this share of that...
    double coreApartLevels = 6.0;
    double coreApartShare = 0.35;
    // ...the device there having a colour of its own: this share at least of
    // what it shows along the core is not of the wall's shade.
    double coreOwnShare = 0.2;
    // What the lit wall reaches through the wall's shade beyond the peel is
    // shadow when it meets no device but of another hue, this share of the
    // device it meets at least...
    double foreignDevice = 0.9;
    // ...a colour being of another hue when what is left of it, once the wall's
    // colour, scaled, is taken off, is this share of its own: a neutral device
    // on a neutral wall is of the wall's hue, its side of its shadow's shade...
    double anotherHue = 0.08;
    // ...and unless an edge against the wall runs along this share of its rim:
    // a device's face meets the wall along its edge, a shadow softly.
    double wallEdgeShare = 0.3;
    // A crisp shadow, as a device close to the wall casts, is told by its
    // shape: moved back by one step of at most this share of the longer side...
    double castReach = 0.08;
    // ...or of this share of the subject's longer side (the device and its
    // shadows) where that is more, for a stretch spanning as much: a device
    // stands off the wall by a share of its own size, whatever share of the
    // photo it fills...
    double castReachOfSubject = 0.25;
    // ...it lands on the device, or walked back along the step meets it, for
    // this share of its pixels at least, and the device moved on lands as much
    // in the wall's shade...
    double castShare = 0.75;
    // ...and it meets the device along an outline, a sharp step or a step in
    // hue, this share of the way at least: a face of the wall's shade runs on
    // into the device's darker side softly.
    double castEdgeShare = 0.9;
    // The device beside a crisp shadow is one no shadow could be: of another
    // hue, darker than any shadow, or of a tint no shade of the wall has,
    // whatever its lightness, left off the nearest shade by this many times
    // the tint a shade may keep (`tintLevels`, `tintNoiseSpreads`): a pale
    // grey device on a sage wall, lighter than the wall. A light device of the
    // wall's own tint may have a side of the wall's shade, which stays.
    double ownTintReaches = 3.0;
    // Over a whole stretch of the wall's shade, the noise is gone: a stretch
    // whose mean colour is no shade of the mean colour of the device along it
    // by more than this many levels, and is one of the wall's within
    // `coreApartShare` of that, lies beside a device of a tint of its own,
    // however faint (a white plate on a warm white wall).
    double tintApartLevels = 2.0;
    // A shadow's faint outer fringe is all but flat: a pixel darker than the
    // wall by under this many departure thresholds passes without the ramp.
    double fringeSpreads = 1.5;
    // ...within this share of the longer side of the subject's rim: deeper in,
    // a flat stretch barely darker than the wall is a device of nearly its shade.
    double fringeDepthShare = 0.01;
    // A shadow deepens towards the device: on the way in a pixel may be lighter
    // than the darkest met before it by this many spreads of the wall's noise...
    double riseNoiseSpreads = 3.0;
    // ...and never by less than this many levels, where the noise is all but nil.
    double leastRise = 1.5;
    // The foot of a shadow, as steep as an edge where it meets a lighter device,
    // reaches this share of the longer side in from where the ramp stopped.
    double footDepthShare = 0.01;
    // The strands of a shadow left along a device's edges, and the blur of its
    // edge, are at most this many pixels thick: the device's hull is taken
    // without them, and only what lies deeper in it may be its face.
    int strandWidth = 2;
    // A stretch of the peel within the hull lies in a bend of the device when it
    // runs on to lit wall within the hull of at least this share of its own
    // size: a bend is mostly wall, a face's highlight at the wall's level a patch.
    double bendWallShare = 0.1;
    // ...or when more than this share of where it meets what the peel leaves
    // runs along a sharp edge: a highlight or a face's shading fades into the
    // rest of its face, a shadow meets the device's outline. Such a stretch,
    // within the hull or not, is surely a shadow, beside a device of the wall's
    // own shade too.
    double edgedShadowShare = 0.75;
    // Wall the subject encloses is wall seen past a thin part when the peel
    // crosses the shadow band parting it from the rest of the wall along this
    // share of its rim: a lit pocket between an arm and its shadow is bounded
    // by the shadow along a whole side, a face of the wall's shade only meets
    // the shadow through a gap in its rim.
    double passageShare = 0.2;
    // The peel from the wall the subject encloses parts the device when what
    // it cuts off the rest comes to more than this share of it: a shadow lies
    // beside the device, which is one piece, so that peel went through a face
    // of the wall's level and the shading below it, not past a thin part.
    double partedShare = 0.1;
    // A shadow surely no device darkens the wall plainly, by this many departure
    // thresholds: what barely departs may be a face of nearly its shade.
    double castDepartures = 2.0;
    // A peel taking more than this share of the subject took the subject
    // itself, ramp and all...
    double largestPeel = 0.6;
    // ...unless it leaves this share of it in colours other than the wall's
    // shade: a device, with a shadow larger than itself (a thin lamp's).
    double leastOwnColours = 0.1;
    // A piece the peel cut off what stays, this share of it at least lighter
    // than the wall, is the device's: no shadow is lighter than the wall.
    double ownPieceShare = 0.5;
    // A peel taking this share of the subject at least met no outline of its
    // own anywhere: the subject is a shadow alone, its device departing less
    // from the wall than its shadow does (a pale device on a white wall), and
    // the device is sought in what else departs.
    double onlyShade = 0.98;
    // A subject the peel takes most of may be a shadow cast apart from its
    // device, which departs from the wall in colours of its own: the device is
    // what else departs, when it is at least this share of the shadow's size
    // (a shadow is its device's outline moved and blurred)...
    double deviceOfItsShadow = 0.25;
    // ...and at most this share of it lies within the shadow's hull: a shadow
    // lies to one side of the device that casts it and never wraps around it,
    // while a face of the wall's shade within its shaded rim does.
    double deviceInShadowHull = 0.25;
    // Shadows alone are passed over this many times at most.
    int shadowsAlone = 2;
    // A wall darker than this (the sum of its channels) casts no shadow one
    // could tell from noise.
    double darkestWall = 30;
};

// The labels GrabCut starts from, seeded from the field's subject.
struct SeedOptions {
    // Certain background: wall met from the border that departs by under this
    // share of the departure threshold.
    double certainBackgroundShare = 0.5;
    // Certain subject: the field's subject a hundredth of the longer side (at
    // least two pixels) in from its edge, clear of its blurred rim.
    int coreDepthDivisor = 100;
    // A piece GrabCut parts off what it keeps, the field's subject holding at
    // least this many of its pixels and half of it, is joined back across a
    // gap of at most `partedGap` pixels: the field found the device as one
    // piece.
    int leastPartedPiece = 25;
    double partedGap = 5;
};

// The field's subject taken again at the refining size.
struct FinerEdgeOptions {
    // At the refining size the departure is averaged over at most this many
    // pixels: finer, or the edge it places is as blurred as the working one.
    double smoothing = 0.7;
    // There a change of tint counts this many times a change of lightness, as
    // in the wall's fit: a device's edge against a wall of its own lightness
    // is a step in tint alone.
    double tintWeight = 1.5;
    // The edge where the departure is this share of the subject's own beside
    // it: the middle of a blurred step, past the ringing JPEG leaves around it...
    double stepShare = 0.5;
    // ...the subject's own read within this many working pixels.
    double stepReach = 1.5;
    // Within this many working pixels of a shadow taken off, the edge stays
    // where the working size placed it: the shadow departs from the wall as
    // much as the device, and the threshold would take it back.
    int shadowMargin = 2;
    // A stretch of the subject that the edge its own colours place there would
    // sever stays as placed when at least this share of it is taken anyway: a
    // part of the device, not the blend along its edge.
    double severedShare = 0.5;
};

// The gaps bridged in an outline's edges.
struct BridgeOptions {
    // Past this many loose ends the edges are a texture's, left as they are.
    std::size_t mostLooseEnds = 400;
    // Ends that run on towards each other within this angle are one straight
    // edge broken where face and wall meet in the same shade.
    double straightGapAngle = 20.0 * std::numbers::pi / 180;
    // Of two such ends that meet no other edge, the one beyond the gap may
    // already turn with a corner's rounding, by up to this angle: the side
    // runs on to where the corner begins.
    double roundedEndAngle = 45.0 * std::numbers::pi / 180;
    // An end's heading is read over this many pixels behind it.
    int endReach = 5;
    // Two edges that, run on, meet at a corner at least this far from straight:
    // a rounded corner lost in the wall's shade, each edge having followed
    // part of its rounding.
    double leastCornerAngle = 35.0 * std::numbers::pi / 180;
    // Two edges that run the same way within this angle...
    double sideTurn = 45.0 * std::numbers::pi / 180;
    // ...their ends side by side within this one: a side lost whole between them.
    double sideAngle = 30.0 * std::numbers::pi / 180;
    // Once bridged, the edges grow by this many pixels, sealing gaps of up to
    // twice as many: an end that close to another edge is joined to it there.
    int sealing = 1;
};

// What along a closed outline is the wall's: the blur's blend of device and
// wall, and a crisp shadow too thin for the working size.
struct EdgeMixOptions {
    // How deep along the outline pixels are judged, at the refining size: a
    // flash's shadow under a part standing off the wall is as broad.
    int ring = 8;
    // The wall's colour is read this far outside the outline and more...
    int gap = 4;
    // ...within `ring` and twice this many pixels of each pixel; the
    // device's, from its own colour, within `ring` and this many.
    int window = 5;
    // A pixel the device covers less than this share of, sending less than
    // this share of its light, is the wall's: a rim of the device turned
    // from the light sends little light, but all of it the device's colour.
    double leastShare = 0.3;
    // The device's own colour stands off every shade of the wall by this many
    // levels.
    double leastOff = 40;
    // A pixel further than this many levels from every mix of the two is of
    // neither: some noise, and a shadow's tint in a room's light, but not a
    // grey beside a tinted wall.
    double mostOff = 10;
    // The optics' blur mixes the device's colour with the wall's this many
    // pixels off it, at the refining size.
    int blend = 3;
};

// The soft shade beside an outline that holds most of the subject.
struct SoftShadeOptions {
    // A piece is edged when this share of its rim against the wall...
    double leastEdgedRim = 0.5;
    // ...lies within this share of the longer side of an edge: a side of the
    // body meets the wall along an edge, a soft shadow along none.
    double edgeSnapShare = 0.005;
    // Unedged, it is the wall's shade when its colour lies within these many
    // levels...
    double shadeColourLevels = 4.0;
    // ...or this share of the wall's, of the wall's beside it scaled down.
    double shadeColourShare = 0.08;
    // Only a piece that meets the wall along this share of its edge at least:
    // one the outline's own edges wrap lies within the device...
    double wallRimShare = 0.5;
    // ...unless it meets the wall along this share at least and fades into it
    // there, a few pixels in from its rim darker than the wall by under this
    // share of its darkness deeper in: a shadow fallen into a bend of the
    // device. A side of the device ends at its edge about as dark as within.
    double fadeRimShare = 0.2;
    double fadeShare = 0.25;
    // A wrapped piece is the wall between the device's parts when its colour
    // departs from every shade of the device's around it by more than these
    // many levels, and from the wall's beside it by under this share of that.
    double partsApartLevels = 6.0;
    double partsApartShare = 0.35;
};

// A side of another hue just outside a closed outline.
struct HueSideOptions {
    // Such a side reaches this share of the longer side out from the outline.
    double reachShare = 0.006;
    // It departs from every blend of the wall and the subject, and from the
    // wall's shade, by more than this many levels, and is lighter than the
    // wall in some channel by more than half as many: a shadow darkens every
    // channel, whatever the colour of its light.
    double levels = 16.0;
};

// The closed outline of edges around the subject.
struct OutlineOptions {
    // The grey is smoothed over this many refining pixels before its edges are found.
    double smoothing = 1.0;
    // Edges where the slope passes these multiples of the wall's own slopes
    // (the border band's median: noise and light falling off)...
    double strongEdgeSlopes = 6.0;
    double weakEdgeSlopes = 3.0;
    // ...and never under this many levels a pixel (twice as many for the
    // strong ones), where the wall is flat to the level.
    double leastEdgeSlope = 1.5;
    // The wall's slopes are read along a band of this share of the longer side.
    double wallBand = 0.04;
    // An outline broken where face and wall meet in the same shade (a
    // highlight, a corner's rounding) is closed across gaps up to this share
    // of the longer side...
    double gapShare = 0.04;
    // ...up to this one where the two edges run on towards each other...
    double straightGapShare = 0.2;
    // ...and across a side lost whole up to this one.
    double sideGapShare = 0.4;
    // Straight joins past the nearest, corners and sides are not drawn across
    // the subject deeper than this share of the longer side in from its edge:
    // there edges of its print or its parts end, not of its outline.
    double bodyDepthShare = 0.01;
    // The subject may run this many pixels past the outline's edge and still lie within it.
    int slack = 2;
    // An outline that holds this share of the subject holds all of it, and
    // bounds it on the photo's own edges...
    double wholeShare = 0.97;
    // ...one that holds this share holds most of it (the face beside a side
    // whose edge with the wall stays open).
    double partShare = 0.5;
    // An outline this much within the hull of a subject it holds little of
    // lies inside the subject: the subject is the device's shade and side around it.
    double shadeAroundShare = 0.95;
    // What the outline adds counts only in stretches thicker than this share
    // of the longer side: slivers along the subject's edge are where a broken
    // outline runs a pixel outside it...
    double sliverShare = 0.003;
    // ...and only when they come to this share of the subject.
    double leastAddedShare = 0.02;
    // The subject may not shrink below this share of itself, less the soft
    // shade taken off...
    double leastKeptShare = 0.85;
    // ...and the shade taken off may not come to more than this share of what
    // stays: more of the wall's colour, darker, than stays was the device
    // itself, lit as the wall. Not within a subject nearly all the wall's
    // shade, which may be a shadow larger than its device.
    double largestShadeShare = 1.0;
    // ...nor grow past this many times its area: such an outline is the room's.
    double largestGrowth = 6.0;
    // Nor may it come nearer the border than this share of the longer side:
    // the wall's own edges close no device.
    double borderShare = 0.01;
};

// The plausibility gate, which judges every subject whatever found it.
struct GateOptions {
    // A device fills at least this share of the photo, a dozen pixels square
    // at the working size, less being a speck (a thin bracket or valve
    // photographed with the room around it fills well under a hundredth)...
    double minimumShare = 0.002;
    // ...and leaves at least a tenth of it to the wall.
    double maximumShare = 0.90;
    // A border line counts as held from this share of it on.
    double borderHeld = 0.10;
    // A device cut by the frame holds one border, or two at a corner; three or
    // four held borders are the background itself.
    int maximumBordersHeld = 2;
    // Two opposite borders held this far: a band of wall across the photo.
    double bandHeld = 0.5;
    // The largest region against all the subject found: less, and it was
    // scattered pieces, as GrabCut finds in noise.
    double minimumKeptShare = 0.5;
    // Against the wall right next to it, the subject's edge differs in mean
    // colour by at least this many levels...
    double minimumContrast = 3.0;
    // ...and by this many spreads of that wall, so that a texture does not
    // stand out from itself.
    double contrastSpreads = 1.0;
    // The edge and the wall are compared over windows reaching a sixtieth of
    // the longer side (at least two pixels) each way.
    int reachDivisor = 60;
    // On a textured wall (the wall's spread beside the outline above this: a
    // plain wall's shadow ramp or grain stays well under it, wood and stone
    // reach it)...
    double texturedSpread = 12.0;
    // ...a device is made of colours the wall lacks: at least this share of
    // its colours of bins the rest of the photo holds less of. A piece of the
    // texture is the same stuff as the wall around it.
    double minimumForeignColours = 0.85;
};

// The subject brought back to the photo's size.
struct RefineOptions {
    // The guided filter's radius at a refining side of `radiusSide` pixels, in
    // proportion below: it snaps the mask to edges a pixel or two wide there.
    double radius = 4.0;
    double radiusSide = 1024.0;
    // Its regularisation: grey steps of a few levels still count as edges.
    double eps = 1e-3;
};

// The weighed outline of a flat wall's mask.
struct WeighingOptions {
    // A step blurred over a pixel or two at 1200 pixels, and in proportion
    // above: one pixel of reach for every this many of the longer side.
    double sidePerReach = 400.0;
};

// The GrabCut segmenter's choice between its routes.
struct RouteOptions {
    // GrabCut's result must agree with the field's subject by this overlap
    // over union, or it strayed into a faint subject's colours.
    double minimumAgreement = 0.7;
    // A subject with shadows taken off over more than this share of its area
    // keeps the edges GrabCut gave it beside them: the finer threshold would
    // take the shadow back.
    double shadedShare = 0.02;
    // On a textured wall, the least share of the inside in colours the border
    // lacks: a thin device, a strip or a cable, fills a few hundredths of the
    // frame, where a stone's stray grains fill a few thousandths.
    double minimumForeignShare = 0.008;
};

struct CutOutOptions {
    SizeOptions sizes;
    AlphaOptions alpha;
    ProductShotOptions productShot;
    GrabCutOptions grabCut;
    FieldOptions field;
    DepartureOptions departures;
    ShadowOptions shadows;
    SeedOptions seeds;
    FinerEdgeOptions finerEdge;
    OutlineOptions outline;
    BridgeOptions bridges;
    EdgeMixOptions edgeMix;
    SoftShadeOptions softShade;
    HueSideOptions hueSide;
    GateOptions gate;
    RefineOptions refine;
    WeighingOptions weighing;
    RouteOptions routes;
};

}  // namespace photo_analysis::cut_out

namespace photo_analysis {
using cut_out::CutOutOptions;
}  // namespace photo_analysis
