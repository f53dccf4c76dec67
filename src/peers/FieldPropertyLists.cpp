/*
 * Carries a fixed set of choice lists and makes them reachable as an ordinary interface resource.
 * RegisterResource encodes the table into interface bytes and adds them to the program's resources
 * under one name; Load later reads that name back through the general interface loader and passes
 * the result to a registry. The two halves meet only through the resource name, so registration
 * has to come before loading. Each row holds a numeric id, a title and one text whose entries are
 * separated by bars, some with an explicit number after an equals sign.
 */
#include "peers/FieldPropertyLists.h"

#include "interface/InterfaceLoader.h"
#include "interface/KQInterface.h"
#include "lists/StringMappingRegistry.h"
#include "peers/EmbeddedListInterface.h"
#include "platform/EmbeddedResources.h"

#include <mutex>
#include <vector>

namespace TheTovrik {

namespace {

// The choice lists of the properties bar, as the program carries them.
const EmbeddedList kChoiceLists[] = {
    {1, "State", "Normal|Blank|N/A|Error"},
    {2, "Manual", "Not Manual|Local|Temporary Global|Permenent Global"},
    {3, "Boolean", "False|True"},
    {4, "Justification", "Left=-1|Center|Right"},
    {5, "Alignment", "Top=-1|Middle|Bottom"},
    {6, "Font Type", "Variable Width|Fixed Width"},
    {7, "Font Size",
     "Default|8 Pt.=8|9 Pt.|10 Pt.|11 Pt.|12 Pt.|14 Pt.=14|15 Pt.=15|16 Pt.=16|18 Pt.=18|20 Pt.="
     "20|24 Pt.=24|28 Pt.=28|32 Pt.=32|40 Pt.=40|48 Pt.=48|56 Pt.=56|64 Pt.=64|72 Pt.=72"},
    {8, "Font Style", "Normal|Strke through=1|Underline=2|Italic=4|Bold=8"},
    {9, "Manual Update Mask", "Default|Not Manual=1|Local=2|Temporary Global=4|Permenent Global=8"},
    {10, "Screen Widths", "Auto|W1=65|W2=141|W3=217|W4=293|W5=369|W6=445|W7=521|W8=597"},
    {11, "Screen Height", "Auto"},
    {12, "Default Parameter Values",
     "None=0|CURRENCY=1|FRA Curve 1=10|FRA Curve 2=11|FRA Interp=12|FRA Basis=13|FRA Model=14|SW"
     "AP Curve 1=20|SWAP Curve 2=21|SWAP Curve 3=22|Strip 1=23|Strip 2=24|SWAP Interp=25|Fix Bas"
     "=26|Flo Bas=27|Stub=28|First Fix=29|CM Bas=30|Und CM Freq=31|CM Vol=32|CM Curve=33|Shrt Fi"
     "x=34|OPTION Curve=40|OPTION Interp=41|OPTION CAP=42|Price=50|Rate=51|dP=52"},
    {13, "Common Formats",
     "Default Format=0|0 Decimal Digits=1000|1 Decimal Digit=1001|2 Decimal Digits=1002|3 Decima"
     "l Digits=1003|4 Decimal Digits=1004|5 Decimal Digits=1005|2 Significant Digits=1141|3 Sign"
     "ificant Digits=1142|4 Significant Digits=1143|5 Significant Digits=1144|6 Significant Digi"
     "ts=1145|1 Decimal Significant Digits=1170|2 Decimal Significant Digits=1171|3 Decimal Sign"
     "ificant Digits=1172|4 Decimal Significant Digits=1173|5 Decimal Significant Digits=1174|6 "
     "Decimal Significant Digits=1175|0 Dec. Dig.(price widget)=1200|1 Dec. Dig.(price widget)=1"
     "201|2 Dec. Dig.(price widget)=1202|3 Dec. Dig.(price widget)=1203|Fractions (1/2)=1300|Fra"
     "ctions (1/4)=1301|Fractions (1/8)=1302|Fractions (1/16)=1303|Fractions (1/32)=1304|Reduced"
     " Fractions (1/4)=1401|Reduced Fractions (1/8)=1402|Reduced Fractions (1/16)=1403|Reduced F"
     "ractions (1/32)=1404|Bond Price=1504|Futures Price (1/2)=1220|Futures Price (1/4)=1221|Dat"
     "e=2000|IMM Date=2230|TimeStamp=22403000|(BP)0 Decimal Digits=5000|(BP)1 Decimal Digit=5001"
     "|(BP)2 Decimal Digits=5002|(BP)3 Decimal Digits=5003|(BP)4 Decimal Digits=5004|(BP)5 Decim"
     "al Digits=5005|(BP)2 Significant Digits=5141|(BP)3 Significant Digits=5142|(BP)4 Significa"
     "nt Digits=5143|(BP)5 Significant Digits=5144|(BP)6 Significant Digits=5145|(BP)0 Dec. Dig."
     "(price widget)=5200|(BP)1 Dec. Dig.(price widget)=5201|(BP)2 Dec. Dig.(price widget)=5202|"
     "(BP)3 Dec. Dig.(price widget)=5203|(BP)Fractions (1/2)=5300|(BP)Fractions (1/4)=5301|(BP)F"
     "ractions (1/8)=5302|(BP)Fractions (1/16)=5303|(BP)Fractions (1/32)=5304|(BP)Reduced Fracti"
     "ons (1/4)=5401|(BP)Reduced Fractions (1/8)=5402|(BP)Reduced Fractions (1/16)=5403|(BP)Redu"
     "ced Fractions (1/32)=5404|(BP)Bond Price=5504|(BP)Futures Price (1/2)=5220|(BP)Futures Pri"
     "ce (1/4)=5221"},
    {14, "Term Units", "#3"},
    {15, "Day Counts", "#5"},
    {16, "Signal Values",
     "Dark Red=-3|Dark Yellow|Dark Green|No Signal|Bright Green|Bright Yellow|Bright Red"},
    {17, "Arrow Values", "Hollow Red Down=-2|Solid Red Down|No Arrow|Solid Green Up|Hollow Green Up"},
    {18, "View Action Types",
     "Remove View Action Type = 0|No Action=-1|Size Stepper=1|Section Toggle=2|Conditional Show/"
     "Hide=3|Show/Hide Fields=4|Page Show/Hide=5|Set Format=10|Set Enabled=11|Set Justification="
     "12|Set State=20|Set Integer Value=21|Switch Fields=30"},
    {19, "Toggle Button Values", "On=1|Off=0"},
    {20, "Term Formats",
     "Spot Long=0|Spot None=2|Spot Short=4|Long=100|None=102|Short=104|Today Long=200|Today None"
     "=202|Today Short=204"},
    {21, "Image Server Flags", "None=0|Not Ownable=1|Persistent=2|Temporary=4"},
    {22, "Field Server Flags",
     "None=0|Non-Instrument Changing=1|Transient=2|Contains Only Internal Image Data=4|Data - Ch"
     "anges Symbol Table=8|A - Critical (Admin.)=16|S - Changes Data Source=32|User Input Only=6"
     "4"},
    {23, "Colors",
     "eDefault=-1|ePageDefaultFore=0|eFirstColorePageDefaultBack|eAttribRevFore|eAttribRevBack|e"
     "AttribBlinkFore|eAttribBlinkBack|eAttribHighFore|eAttribHighBack|eAttribStaleFore|eAttribS"
     "taleBack|eAttribHyperFore|eAttribHyperBack|eAttribGreenOnBlackFore|eAttribGreenOnBlackBack"
     "|eButtonFore|eButtonBack|eButtonSelFore|eButtonSelBack|eButtonFrame|eFrameDark|eFrameLight"
     "|eMonochromePrintBlack|eMonochromePrintWhite|ePageStaleFore|ePageStaleBack|eScrollBar|eTab"
     "Previous|eTabCurrent|eTabRemaining|eMajorSelectionBrush|eSelectionBrush|eSelectionPen|eDat"
     "eWidgetHoliday|eDateWidgetWeekend|eDateWidgetHolidayTag1|eDateWidgetHolidayTag2|eDateWidge"
     "tHolidayTag3|eLightButtonBackground|eDateWidgetFore|eViewActionInitFailed|eEnable|eFocus|e"
     "SelectButtonFocus|eDataBackground|ePending|eError|eNA|eBlank|eLocalManual|eTemporaryGlobal"
     "Manual|ePermanentGlobalManual|eNormal|eStale|ePositiveChange|eNegativeChange|eBetterValue|"
     "eArbitrage|eHighlighted|eSignalPositiveDark|eSignalNeutralDark|eSignalNegativeDark|eSignal"
     "PositiveLight|eSignalNeutralLight|eSignalNegativeLight|eTransformBitmapBlack|eTransformBit"
     "mapDarkGray|eTransformBitmapGray|eTransformBitmapLightGray|eTransformBitmapWhite|eTransfor"
     "mBitmapDisabledLight|eTransformBitmapDisabledDark|eScreenBackground1|eScreenBackground2|eS"
     "creenBackground3|eScreenBackground4|eScreenBackground5|eScreenBackground6|eScreenBackgroun"
     "d7|eScreenBackground8|eScreenForeground1|eScreenForeground2|eScreenForeground3|eScreenFore"
     "ground4|eScreenForeground5|eScreenForeground6|eScreenForeground7|eScreenForeground8|eTovri"
     "kStatusDefault|eTovrikStatus1|eTovrikStatus2|eTovrikStatus3|eTovrikStatus4|eTovrikStatus5|"
     "eTovrikStatus6|eTovrikCaptionActive|eTovrikCaptionNotActive|eTovrikCaptionText|eTovrikGrap"
     "hicCreatorBackDefault|eTovrikGraphicCreatorTitleBack|eTovrikGraphicCreatorTitleFore|eTovri"
     "kGraphicCreatorHeadingBack|eTovrikGraphicCreatorHeadingFore|eInterpolatedData|eDataAge1|eD"
     "ataAge2|eDataAge3|eDataAge4|eWarning|eFuture1|eFuture2|eFuture3|eFuture4|eGraphColor0|eGra"
     "phColor1|eGraphColor2|eGraphColor3|eGraphColor4|eGraphColor5|eGraphColor6|eGraphColor7|eGr"
     "aphColor8|eGraphColor9|eGraphColorWhite|eGraphColorBlack|eGraphColorBuy|eGraphColorSell|eI"
     "magePreviewFailBack|eImagePreviewFailRestoreFore|eImagePreviewFailCreateFieldListFore|eOpe"
     "nDialogActive|eOpenDialogRecovering|eOpenDialogExistsInactive|eOpenDialogDefault|eSplashCo"
     "pyRightBack|eSplashFore|eSplashVersionFore|eScalableToolBarBtnText|eScalableToolBarBtnShad"
     "ow|eScalableToolBarBtnFace|eScalableToolBarBtnHighlight|eHeadlineDefaultFore|eHeadlineDefa"
     "ultBack|eHeadlineSearchFore|eHeadlineSearchBack|eHeadlineAlertFore|eHeadlineAlertBack|eHea"
     "dlineReutersFore|eHeadlineReutersBack|eHeadlineTelerateFore|eHeadlineTelerateBack|eHeadlin"
     "eKRFore|eHeadlineKRBack|eHeadlineCnnFnBloombergFore|eHeadlineCnnFnBloombergBack|eHeadlineC"
     "omtexFore|eHeadlineComtexBack|eHeadlineHyperlinkFore|eHeadlineHyperlinkBack|ePageMonitorFo"
     "re|ePageMonitorBack|ePageUpdateDefaultFore|ePageUpdateDefaultBack|ePageUpdateReverseFore|e"
     "PageUpdateReverseBack|ePageUpdateBlinkFore|ePageUpdateBlinkBack|ePageUpdateUnderlineFore|e"
     "PageUpdateUnderlineBack|ePageUpdateDimFore|ePageUpdateDimBack|ePageUpdateBrightFore|ePageU"
     "pdateBrightBack|eFrameColor|eFuturesFgColor|eIndicatorOK|eIndicatorWarning|eIndicatorError"
     "|eNasdaqII_0|eNasdaqII_1|eNasdaqII_2|eNasdaqII_3|eNasdaqII_4|eMonochromePrintLightGray|eFr"
     "ameRed|eFrameGreen|eFrameBlue|eFrameWhite|///ThefollowingfourareforproperWindowsshadowse3D"
     "DKSHADOW|e3DHILIGHT|e3DLIGHT|e3DSHADOW|e3DButtonShadow|e3DButtonLight|\r\n"},
    {24, "String Format", "Default=0|Password=5000"},
    {25, "Elapsed Time Field's Display Mask Values", "Off=0|Signal=1|Elapsed Time=2|Message=4"},
    {26, "Paint Frame Values",
     "Frame/Line=0|No Frame/No Line=1|Frame/No Line=2|Thin Red Frame=3|Thin Green Frame=4|Thin B"
     "lue Frame=5|Thin White Frame=6|Thick Red Frame=7|Thick Green Frame=8|Thick Blue Frame=9|Th"
     "ick White Frame=10"},
    {27, "Image Type",
     "None=-1|Swaps=0|FRA/OIS=1|IROptions=3|FixedIncome=5|FX=4|Credit=14|Equities=6|News-Market="
     "2|Futures=9|Yieldcurves=13|Transactional=10|Reports=8|Utilities=7"},
    {28, "Edit Box Styles",
     "ES_MULTILINE=4|ES_LOWERCASE=16|ES_UPPERCASE= 8|ES_PASSWORD=32|ES_AUTOHSCROLL=128|ES_READON"
     "LY=2048|ES_NUMBER=8192"},
    {29, "ComboBox Styles",
     "CBS_SIMPLE=1|CBS_DROPDOWN=2|CBS_AUTOHSCROLL= 64 |CBS_SORT = 256 |CBS_UPPERCASE = 8192 |CBS"
     "_LOWERCASE =  16384 "},
    {30, "Data Types", "Integer=10|Double=11|Date=12|String=13"},
    {31, "Data Types", "Integer = 10|Double = 11"},
    {32, "Data Types", "String =4| Integer = 0| Double = 1| Date = 2"},
    {33, "Image Life Cycle", "Default=0|IndexedToClient=1"},
    {34, "File Action Types", "All|Import|Export|EMail"},
};

} // namespace

// May be called more than once and from several threads: the first call does the work, a call that
// arrives meanwhile waits for it to finish, and later ones return at once. The list table is
// encoded only here, so a change to a row takes effect at the next program start. Ids, not titles,
// tell the lists apart: the title Data Types stands on rows 30, 31 and 32.
void FieldPropertyLists::RegisterResource() {
    static std::once_flag once;
    // If building or adding throws, the flag stays unset and the exception reaches the caller, so
    // the next call tries again. Should the bytes already have been built by then, the retry
    // reuses them, because the static inside keeps its finished value. Without the flag, each call
    // would add the same named resource again.
    std::call_once(once, [] {
        // Static so that the buffer outlives this lambda and stays at one address until the
        // program ends. A local vector would be freed on return, which would break a resource
        // entry that refers to the bytes. The vector is const and is not touched again after it
        // has been built.
        static const std::vector<uint8_t> bytes = BuildEmbeddedListInterface(kChoiceLists);
        // The type and name given here are the key under which the interface is found later. Load
        // asks with the same kResourceName constant, so renaming it there keeps both sides in
        // step, while a literal in either place could drift apart and make Load return false.
        platform::EmbeddedResources::Program().AddNamed(InterfaceLoader::InterfaceResourceType, kResourceName,
                                                        bytes);
    });
}

// Does not register the resource itself, so RegisterResource must have run earlier;
// FieldPeerRegistration::RegisterPropertyPeers does that. Each call decodes the interface afresh,
// with no caching between calls. The caller keeps ownership of the registry, which is passed by
// reference and must exist already.
bool FieldPropertyLists::Load(StringMappingRegistry& lists) {
    // The loader is told to look among the program's resources, which is where RegisterResource
    // put the bytes. It lives only for this call.
    InterfaceLoader loader(InterfaceSource::Resources, -1);
    // The decoded interface belongs to this function and is destroyed on return, after the
    // registry has taken what it needs from it. Nothing that outlives the call may point into it.
    std::unique_ptr<KQInterface> iface = loader.LoadByName(kResourceName);
    // A null result means that no interface came back under that name, for instance because
    // nothing was registered yet. The registry has not been touched at this point, so a caller
    // that gets false still has its earlier contents.
    if (!iface)
        return false;
    // This step reads one element per choice list and has no result that is checked here.
    lists.LoadFromInterface(*iface, false);
    // True therefore tells only that the interface was found and handed over, not that a
    // particular list id is now present. A caller that depends on one list has to look it up.
    return true;
}

} // namespace TheTovrik
