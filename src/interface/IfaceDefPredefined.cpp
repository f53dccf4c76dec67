/*
 * Holds the built-in property tables and answers lookups over them by position or by id. A
 * registered kind is a set of constant row tables, gathered into six groups in type order and
 * handed with its traits to the shared base constructor. Lookups by position walk the groups in
 * sequence through RowAt, so a position depends on the sizes of the tables before it; lookups by
 * id go straight to one group. Nothing here changes after construction, and the names handed out
 * are pointers to string literals.
 */
#include "interface/IfaceDefPredefined.h"

namespace TheTovrik {

namespace {

constexpr PropertyRow kGeneralInt[] = {
    {0, "Type"},
};
constexpr PropertyRow kGeneralString[] = {
    {8000, "Name"},
};

// The braces are, from the outside in, the std::array, its inner array and one span per type. The
// order is integer, double, date, object, string, binary, and an empty pair holds the place of a
// type without rows. Leaving such a pair out would still compile but would move the string table
// into the wrong slot. Here position 0 is id 0 and position 1 is id 8000, since the three empty
// groups between them add no positions.
constexpr PropertyGroups kGeneralGroups = {{{kGeneralInt}, {}, {}, {}, {kGeneralString}, {}}};

// Ids run from 0 to 53 and then jump to 61, so the 55 rows put id 61 at position 54. A position
// has to go through GetPropertyId and cannot stand in for an id.
constexpr PropertyRow kScreenInt[] = {
    {0, "Field Type"},
    {1, "Left"},
    {2, "Top"},
    {3, "Width"},
    {4, "Height"},
    {5, "Justify"},
    {6, "Title Width"},
    {7, "Title Justify"},
    {8, "Visible"},
    {9, "Enabled"},
    {10, "Manual"},
    {11, "Format"},
    {12, "Round To Format"},
    {13, "Font Type"},
    {14, "Font Size"},
    {15, "Font Style"},
    {16, "Fore Color"},
    {17, "Back Color"},
    {18, "Title Fore Color"},
    {19, "Title Back Color"},
    {20, "Reset Time"},
    {21, "State"},
    {22, "Value (Integer)"},
    {23, "Convert Time"},
    {24, "Field Order"},
    {25, "Group 1"},
    {26, "Group 2"},
    {27, "Group 3"},
    {28, "Action Type"},
    {29, "Action Link"},
    {30, "Action Chain"},
    {31, "Action Global"},
    {32, "Action ID Lower"},
    {33, "Action ID Upper"},
    {34, "Action Group 1"},
    {35, "Action Group 2"},
    {36, "Action Group 3"},
    {37, "Action Offset"},
    {38, "Action Modulo"},
    {39, "Action Divider"},
    {40, "Action Data 1"},
    {41, "Action Data 2"},
    {42, "Action Data 3"},
    {43, "Category"},
    {44, "Align"},
    {45, "Manual Support Mask"},
    {46, "Blankable"},
    {47, "Popup Widget Group"},
    {48, "Paint Frame"},
    {49, "Click Capture"},
    {50, "Blink Interval"},
    {51, "Image Type"},
    {52, "Lower Range"},
    {53, "Upper Range"},
    {61, "Validity Check"},
};
// These rows follow the 55 integer rows, so id 2000 is at position 55 and id 2005 at position 57.
// Ids 2001 to 2003 have no row in this kind, and GetPropertyName returns null for them.
constexpr PropertyRow kScreenDouble[] = {
    {2000, "Value (Double)"},
    {2004, "Min Value"},
    {2005, "Max Value"},
};
constexpr PropertyRow kScreenDate[] = {
    {4000, "Value (Date)"},
};
constexpr PropertyRow kScreenString[] = {
    {8000, "Title"},     {8001, "Value (String)"}, {8002, "Font Name"},
    {8003, "List Data"}, {8004, "Filter String"},  {8005, "Tool Tip"},
};
constexpr PropertyRow kScreenBinary[] = {
    {10000, "Value (Binary)"},
};

// 55 + 3 + 1 + 0 + 6 + 1 rows make a property count of 66. The empty object group adds nothing, so
// the date row at position 58 is followed directly by id 8000 at position 59.
constexpr PropertyGroups kScreenGroups = {
    {{kScreenInt}, {kScreenDouble}, {kScreenDate}, {}, {kScreenString}, {kScreenBinary}}};

// This kind has one value row per type, spread over its tables: ids 1, 2000, 4000, 6000, 8001 and
// 10000, with alternate values at 101, 2100 and 4100. The integer ids are sparse at the end, so
// position 11 is id 101 and position 13 is id 999.
constexpr PropertyRow kDataCalcInt[] = {
    {0, "Type"},         {1, "Value (Integer)"},
    {2, "State"},        {3, "Manual"},
    {4, "Include Span"}, {5, "Include Level"},
    {6, "Obj Index"},    {7, "Layout"},
    {8, "Format"},       {9, "Default Index"},
    {10, "Trend"},       {101, "Alt Value (Integer)"},
    {102, "Alt State"},  {999, "Reserved (UpdatedFlag)"},
};
constexpr PropertyRow kDataCalcDouble[] = {
    {2000, "Value (Double)"},
    {2001, "Time Stamp"},
    {2100, "Alt Value (Double)"},
};
constexpr PropertyRow kDataCalcDate[] = {
    {4000, "Value (Date)"},
    {4100, "Alt Value (Date)"},
};
// The only object table among the kinds here; the others leave this fourth slot empty. Its row is
// at position 19, after 14 integer, 3 double and 2 date rows.
constexpr PropertyRow kDataCalcObject[] = {
    {6000, "Value (Object)"},
};
constexpr PropertyRow kDataCalcString[] = {
    {8000, "Name"},      {8001, "Value (String)"}, {8002, "ProgID"},
    {8003, "List Data"}, {8004, "Include Name"},   {8005, "Object Name"},
};
constexpr PropertyRow kDataCalcBinary[] = {
    {10000, "Value (Binary)"},
    {10001, "Object Data"},
};

// All six slots are filled, with 28 rows in total. The string rows start at position 20, and the
// two binary rows are at positions 26 and 27.
constexpr PropertyGroups kDataCalcGroups = {{{kDataCalcInt},
                                             {kDataCalcDouble},
                                             {kDataCalcDate},
                                             {kDataCalcObject},
                                             {kDataCalcString},
                                             {kDataCalcBinary}}};

// The first 55 rows repeat kScreenInt, ids and names alike, as a separate copy, so a change meant
// for both kinds has to be made in both tables. The eight rows from id 200 on are extra and push
// the later groups back: position 55 is id 200 here but id 2000 in the Screen kind. Match the two
// kinds by id, not by position.
constexpr PropertyRow kTovrikScreenInt[] = {
    {0, "Field Type"},
    {1, "Left"},
    {2, "Top"},
    {3, "Width"},
    {4, "Height"},
    {5, "Justify"},
    {6, "Title Width"},
    {7, "Title Justify"},
    {8, "Visible"},
    {9, "Enabled"},
    {10, "Manual"},
    {11, "Format"},
    {12, "Round To Format"},
    {13, "Font Type"},
    {14, "Font Size"},
    {15, "Font Style"},
    {16, "Fore Color"},
    {17, "Back Color"},
    {18, "Title Fore Color"},
    {19, "Title Back Color"},
    {20, "Reset Time"},
    {21, "State"},
    {22, "Value (Integer)"},
    {23, "Convert Time"},
    {24, "Field Order"},
    {25, "Group 1"},
    {26, "Group 2"},
    {27, "Group 3"},
    {28, "Action Type"},
    {29, "Action Link"},
    {30, "Action Chain"},
    {31, "Action Global"},
    {32, "Action ID Lower"},
    {33, "Action ID Upper"},
    {34, "Action Group 1"},
    {35, "Action Group 2"},
    {36, "Action Group 3"},
    {37, "Action Offset"},
    {38, "Action Modulo"},
    {39, "Action Divider"},
    {40, "Action Data 1"},
    {41, "Action Data 2"},
    {42, "Action Data 3"},
    {43, "Category"},
    {44, "Align"},
    {45, "Manual Support Mask"},
    {46, "Blankable"},
    {47, "Popup Widget Group"},
    {48, "Paint Frame"},
    {49, "Click Capture"},
    {50, "Blink Interval"},
    {51, "Image Type"},
    {52, "Lower Range"},
    {53, "Upper Range"},
    {61, "Validity Check"},
    {200, "Class"},
    {202, "Image Server Flags"},
    {203, "Deferred Delete Time"},
    {204, "Maximum Instance Count"},
    {205, "Field Server Flags"},
    {206, "Version"},
    {207, "Load Factor"},
    {208, "Image Life Cycle"},
};
constexpr PropertyRow kTovrikScreenDouble[] = {
    {2000, "Value (Double)"},
    {2004, "Min Value"},
    {2005, "Max Value"},
};
constexpr PropertyRow kTovrikScreenDate[] = {
    {4000, "Value (Date)"},
};
// Ids 8000 to 8005 agree with kScreenString, and 8200 to 8202 are added after them. The table
// starts at position 67, after 63 + 3 + 1 rows, which puts id 8200 at position 73.
constexpr PropertyRow kTovrikScreenString[] = {
    {8000, "Title"},     {8001, "Value (String)"},      {8002, "Font Name"},
    {8003, "List Data"}, {8004, "Filter String"},       {8005, "Tool Tip"},
    {8200, "Exe File"},  {8201, "Included Interfaces"}, {8202, "Systems"},
};
constexpr PropertyRow kTovrikScreenBinary[] = {
    {10000, "Value (Binary)"},
};

constexpr PropertyGroups kTovrikScreenGroups = {{{kTovrikScreenInt},
                                                 {kTovrikScreenDouble},
                                                 {kTovrikScreenDate},
                                                 {},
                                                 {kTovrikScreenString},
                                                 {kTovrikScreenBinary}}};

// The same integer id names different properties in different kinds: id 3 is "Font Style" here and
// "Width" in the screen kinds, while this table has "Width" at id 23. An id therefore has to be
// kept together with its kind. Ids run from 0 to 36 without a gap, so inside this table position
// and id agree.
constexpr PropertyRow kChartInt[] = {
    {0, "Category"},
    {1, "Font Type"},
    {2, "Font Size"},
    {3, "Font Style"},
    {4, "Format"},
    {5, "Background Object"},
    {6, "Legend Object"},
    {7, "Text Style Object"},
    {8, "Title Object"},
    {9, "Layout Style"},
    {10, "Pen Color"},
    {11, "Pen Style"},
    {12, "Pen Width"},
    {13, "X Axis"},
    {14, "Y Axis"},
    {15, "Z Axis"},
    {16, "X Data"},
    {17, "Y Data"},
    {18, "Z Data"},
    {19, "Gap Lower"},
    {20, "Gap Upper"},
    {21, "Margin Horizontal"},
    {22, "Margin Vertical"},
    {23, "Width"},
    {24, "Height"},
    {25, "Visible"},
    {26, "Left"},
    {27, "Top"},
    {28, "Background Color"},
    {29, "Mode"},
    {30, "Data"},
    {31, "Justification"},
    {32, "Auto Layout"},
    {33, "Y Data1"},
    {34, "Y Data2"},
    {35, "Y Data3"},
    {36, "Data Cursor Format"},
};
constexpr PropertyRow kChartDouble[] = {
    {2000, "Bound Lower"},
    {2001, "Bound Upper"},
    {2002, "Increment"},
    {2003, "Anchor"},
};
constexpr PropertyRow kChartString[] = {
    {8000, "Name"},
    {8001, "Font Name"},
};
constexpr PropertyRow kChartBinary[] = {
    {10000, "Value (Binary)"},
};

// Two empty slots stand between the doubles and the strings, so id 2003 at position 40 is followed
// by id 8000 at position 41. The count is 37 + 4 + 2 + 1 = 44.
constexpr PropertyGroups kChartGroups = {
    {{kChartInt}, {kChartDouble}, {}, {}, {kChartString}, {kChartBinary}}};

constexpr PropertyRow kSymbolDataDefInt[] = {
    {0, "Type"},        {1, "Count"},        {2, "Value Rule"},    {3, "Request Rule"},
    {4, "Data Source"}, {5, "RecGen Count"}, {6, "RecGen Offset"},
};
constexpr PropertyRow kSymbolDataDefString[] = {
    {8000, "Name"},
    {8001, "Request"},
    {8002, "Item"},
    {8003, "Data Source Param"},
    {8004, "Rec/Fld Delimiter"},
    {8005, "Item Prefix"},
    {8006, "Record Name"},
    {8007, "Field Name"},
    {8008, "RecGen Template"},
    {8009, "RecGen Data"},
    {8010, "RecGen Data 2"},
};

// Only integers and strings have rows. Positions 0 to 6 come from the first table, and position 7
// passes over three empty groups to id 8000. The count is 7 + 11 = 18, so position 17 is id 8010
// and position 18 has no row.
constexpr PropertyGroups kSymbolDataDefGroups = {
    {{kSymbolDataDefInt}, {}, {}, {}, {kSymbolDataDefString}, {}}};

constexpr PropertyRow kPersistentWorkspaceInt[] = {
    {0, "Left"},
    {1, "Top"},
    {2, "Foreground Color"},
    {3, "Background Color"},
    {4, "Title Foreground Color"},
    {5, "Title Background Color"},
    {6, "Image"},
    {7, "Image IID"},
    {8, "Image SID"},
    {9, "Sheet Index"},
};
constexpr PropertyRow kPersistentWorkspaceDouble[] = {
    {2000, "Zoom Factor (Double"},
    {2001, "ZoomMax Factor (Double"},
    {2002, "ZoomMin Factor (Double"},
};
constexpr PropertyRow kPersistentWorkspaceDate[] = {
    {4000, "Value (Date)"},
};
constexpr PropertyRow kPersistentWorkspaceString[] = {
    {8000, "GUID"},
    {8001, "Name"},
};
constexpr PropertyRow kPersistentWorkspaceBinary[] = {
    {10000, "ViewAction Info (Binary)"},
};

// 10 + 3 + 1 + 0 + 2 + 1 rows make 17. Position 14 is id 8000, because taking away 10, 3 and 1 in
// turn leaves 0, the first string row.
constexpr PropertyGroups kPersistentWorkspaceGroups = {{{kPersistentWorkspaceInt},
                                                        {kPersistentWorkspaceDouble},
                                                        {kPersistentWorkspaceDate},
                                                        {},
                                                        {kPersistentWorkspaceString},
                                                        {kPersistentWorkspaceBinary}}};

// Dates and times sit in this table as integer rows, whatever their names suggest: id 119 is a
// trade date by name but is filed here and not in the date table. Row order sets the positions and
// does not follow the ids everywhere: id 159 stands before 151, so positions 61 and 62 give 159
// and then 151. Sorting the rows would change what those positions return.
constexpr PropertyRow kGovPXRecordInt[] = {
    {0, "PROP_RECORD_SEQUENCE"},
    {10, "PROP_FIELDID"},
    {11, "PROP_FIELDCHAR"},
    {12, "PROP_FIELDINT"},
    {14, "PROP_FIELDDATE"},
    {15, "PROP_FIELDTIME"},
    {20, "PROP_FIELD01_TYPE"},
    {23, "PROP_FIELD01_ACTIVECODE"},
    {31, "PROP_FIELD06_AUCTIONDATE"},
    {32, "PROP_FIELD06_ISSUEDATE"},
    {33, "PROP_FIELD06_MATURITYDATE"},
    {34, "PROP_FIELD06_ANNOUNCEDATE"},
    {40, "PROP_FIELD03_CLASS"},
    {41, "PROP_FIELD03_RANK"},
    {50, "PROP_FIELD04_EXCHANGE"},
    {51, "PROP_FIELD04_TIME"},
    {52, "PROP_FIELD04_COUNT"},
    {53, "PROP_FIELD04_DESCRIPTION"},
    {60, "PROP_FIELD05_EXCHANGE"},
    {61, "PROP_FIELD05_DESCRIPTION"},
    {70, "PROP_FIELD10_DESCRIPTION"},
    {72, "PROP_FIELD10_TRADEVOLUME"},
    {74, "PROP_FIELD10_TYPE"},
    {75, "PROP_FIELD10_AGGREGATEVOLUME"},
    {80, "PROP_FIELD12_DESCRIPTION"},
    {82, "PROP_FIELD12_TRADEVOLUME"},
    {91, "PROP_FIELD14_VOLUME"},
    {100, "PROP_FIELD20_PRICEINDICATOR"},
    {101, "PROP_FIELD20_TRADEVOLUME"},
    {102, "PROP_FIELD20_AGGREGATEVOLUME"},
    {103, "PROP_FIELD20_TRADETIME"},
    {104, "PROP_FIELD20_BIDVOLUME"},
    {105, "PROP_FIELD20_BIDTIME"},
    {106, "PROP_FIELD20_OFFERVOLUME"},
    {107, "PROP_FIELD20_OFFERTIME"},
    {110, "PROP_FIELD24_PRICEINDICATOR"},
    {111, "PROP_FIELD24_TRADEVOLUME"},
    {112, "PROP_FIELD24_AGGREGATEVOLUME"},
    {113, "PROP_FIELD24_BIDVOLUME"},
    {115, "PROP_FIELD24_BIDTIME"},
    {117, "PROP_FIELD24_OFFERVOLUME"},
    {118, "PROP_FIELD24_OFFERTIME"},
    {119, "PROP_FIELD24_TRADEDATE"},
    {120, "PROP_FIELD22_PRICEINDICATOR"},
    {121, "PROP_FIELD22_TRADEVOLUME"},
    {122, "PROP_FIELD22_AGGREGATEVOLUME"},
    {123, "PROP_FIELD22_TRADETIME"},
    {128, "PROP_FIELD22_INDTIME"},
    {130, "PROP_FIELD25_PRICEINDICATOR"},
    {131, "PROP_FIELD25_TRADEVOLUME"},
    {132, "PROP_FIELD25_AGGREGATEVOLUME"},
    {133, "PROP_FIELD25_TRADEDATE"},
    {138, "PROP_FIELD25_INDTIME"},
    {140, "PROP_FIELD30_PRICEINDICATOR"},
    {141, "PROP_FIELD30_CLOSEVOLUME"},
    {142, "PROP_FIELD30_AGGREGATEVOLUME"},
    {143, "PROP_FIELD30_CLOSETIME"},
    {144, "PROP_FIELD30_OPENTIME"},
    {146, "PROP_FIELD30_HIGHTIME"},
    {148, "PROP_FIELD30_LOWTIME"},
    {150, "PROP_FIELD41_PRICEINDICATOR"},
    {159, "PROP_FIELD41_CLOSEDATE"},
    {151, "PROP_FIELD41_CLOSEVOLUME"},
    {152, "PROP_FIELD41_AGGREGATEVOLUME"},
    {154, "PROP_FIELD41_OPENDATE"},
    {156, "PROP_FIELD41_HIGHDATE"},
    {158, "PROP_FIELD41_LOWTIME"},
    {160, "PROP_FIELD55_REPOTYPE"},
    {161, "PROP_FIELD55_2Y_VOLUME"},
    {162, "PROP_FIELD55_3Y_VOLUME"},
    {163, "PROP_FIELD55_5Y_VOLUME"},
    {164, "PROP_FIELD55_10Y_VOLUME"},
    {165, "PROP_FIELD55_30Y_VOLUME"},
    {166, "PROP_FIELD55_GCY_VOLUME"},
};
constexpr PropertyRow kGovPXRecordDouble[] = {
    {2000, "Value (Double)"},
};
constexpr PropertyRow kGovPXRecordDate[] = {
    {4000, "Value (Datebase)"},
};
// Prices and yields are string rows in this kind. Some of their ids fill gaps in the integer
// numbering of the same field: integer ids 70, 72 and 74 go with string ids 8071 and 8073. The
// numbering also overlaps, so 100 and 8100 are two separate properties, and dropping the 8000
// would select the wrong one.
constexpr PropertyRow kGovPXRecordString[] = {
    {8000, "PROP_RECORD_CATEGORY"},     {8001, "PROP_FIELD_INFO"},
    {8013, "PROP_FIELDDOUBLE"},         {8016, "PROP_FIELDSTRING"},
    {8021, "PROP_FIELD01_CUSIP"},       {8022, "PROP_FIELD01_ALIASCODE"},
    {8030, "PROP_FIELD06_RATE"},        {8071, "PROP_FIELD10_PRICE"},
    {8073, "PROP_FIELD10_YIELD"},       {8081, "PROP_FIELD12_PRICE"},
    {8083, "PROP_FIELD12_YIELD"},       {8090, "PROP_FIELD14_PRICE"},
    {8092, "PROP_FIELD14_YIELD"},       {8100, "PROP_FIELD20_TRADEPRICE"},
    {8101, "PROP_FIELD20_TRADEYIELD"},  {8102, "PROP_FIELD20_BIDPRICE"},
    {8103, "PROP_FIELD20_BIDYIELD"},    {8104, "PROP_FIELD20_OFFERPRICE"},
    {8105, "PROP_FIELD20_OFFERYIELD"},  {8110, "PROP_FIELD24_TRADEPRICE"},
    {8111, "PROP_FIELD24_TRADEYIELD"},  {8112, "PROP_FIELD24_BIDPRICE"},
    {8114, "PROP_FIELD24_BIDYIELD"},    {8116, "PROP_FIELD24_OFFERPRICE"},
    {8118, "PROP_FIELD24_OFFERYIELD"},  {8120, "PROP_FIELD22_TRADEPRICE"},
    {8121, "PROP_FIELD22_TRADEYIELD"},  {8124, "PROP_FIELD22_INDBIDPRICE"},
    {8125, "PROP_FIELD22_INDBIDYIELD"}, {8126, "PROP_FIELD22_INDASKPRICE"},
    {8127, "PROP_FIELD22_INDASKYIELD"}, {8130, "PROP_FIELD25_TRADEPRICE"},
    {8131, "PROP_FIELD25_TRADEYIELD"},  {8134, "PROP_FIELD25_INDBIDPRICE"},
    {8135, "PROP_FIELD25_INDBIDYIELD"}, {8136, "PROP_FIELD25_INDASKPRICE"},
    {8137, "PROP_FIELD25_INDASKYIELD"}, {8140, "PROP_FIELD30_CLOSEPRICE"},
    {8141, "PROP_FIELD30_CLOSEYIELD"},  {8142, "PROP_FIELD30_OPENPRICE"},
    {8145, "PROP_FIELD30_HIGHPRICE"},   {8147, "PROP_FIELD30_LOWPRICE"},
    {8150, "PROP_FIELD41_CLOSEPRICE"},  {8151, "PROP_FIELD41_CLOSEYIELD"},
    {8153, "PROP_FIELD41_OPENPRICE"},   {8155, "PROP_FIELD41_HIGHPRICE"},
    {8157, "PROP_FIELD41_LOWPRICE"},    {8160, "PROP_FIELD55_2Y_YIELD"},
    {8161, "PROP_FIELD55_3Y_YIELD"},    {8162, "PROP_FIELD55_5Y_YIELD"},
    {8163, "PROP_FIELD55_10Y_YIELD"},   {8164, "PROP_FIELD55_30Y_YIELD"},
    {8165, "PROP_FIELD55_GCY_YIELD"},   {8167, "PROP_FIELD55_RESERVED"},
};
constexpr PropertyRow kGovPXRecordBinary[] = {
    {10000, "Value (Binary)"},
};

// 74 + 1 + 1 + 0 + 54 + 1 rows make 131, the largest kind here. The string rows start at position
// 76, and the binary row is at position 130.
constexpr PropertyGroups kGovPXRecordGroups = {{{kGovPXRecordInt},
                                                {kGovPXRecordDouble},
                                                {kGovPXRecordDate},
                                                {},
                                                {kGovPXRecordString},
                                                {kGovPXRecordBinary}}};

// The rows named FIELD_ stand before those named RECORD_, although their ids are higher, so
// position 1 is id 154 and position 8 is id 103. GetPropertyName compares row after row and does
// not need sorted ids; a binary search over this table would miss rows.
constexpr PropertyRow kGovPXArchiveInt[] = {
    {0, "OBJECT_TYPE"},
    {154, "FIELD_PRICEINDICATOR"},
    {155, "FIELD_PRICEDESCRIPTION"},
    {156, "FIELD_TIME"},
    {157, "FIELD_DATE"},
    {158, "FIELD_EXCHANGE"},
    {159, "FIELD_TRANSACTIONCOUNT"},
    {160, "FIELD_SEQUENCENUMBER"},
    {103, "RECORD_PRICEINDICATOR"},
    {104, "RECORD_PRICEDESCRIPTION"},
    {105, "RECORD_ACTIVECODE"},
    {106, "RECORD_INSTRUMENTTYPE"},
    {107, "RECORD_SETTLEMENTTYPE"},
    {108, "RECORD_MATURITYRANK"},
    {109, "RECORD_MATURITYCLASS"},
    {110, "RECORD_MATURITYDATE"},
    {111, "RECORD_ANNOUNCEDATE"},
    {112, "RECORD_SYSTEMADDDATE"},
    {113, "RECORD_AUCTIONDATE"},
    {114, "RECORD_CALLDATE"},
    {115, "RECORD_ISSUEDATE"},
    {116, "RECORD_TRADEDATE"},
    {120, "RECORD_AGGREGATEVOLUME"},
    {121, "RECORD_EXPANDEDVOLUME"},
    {122, "RECORD_DAILYAGGREGATEVOLUME"},
    {123, "RECORD_DAILYEXPANDEDVOLUME"},
    {124, "RECORD_PREVIOUSAGGREGATEVOLUME"},
    {125, "RECORD_PREVIOUSEXPANDEDVOLUME"},
    {126, "RECORD_WEEKAGGREGATEVOLUME"},
    {127, "RECORD_WEEKEXPANDEDVOLUME"},
    {128, "RECORD_MONTHAGGREGATEVOLUME"},
    {129, "RECORD_MONTHEXPANDEDVOLUME"},
    {132, "RECORD_LOSTTRANSACTIONS"},
    {133, "RECORD_LASTTRANSACTIONCOUNT"},
    {137, "RECORD_LASTTRADEDATE"},
    {138, "RECORD_FLAGS"},
};
constexpr PropertyRow kGovPXArchiveDouble[] = {
    {2000, "Value (Double)"},
};
constexpr PropertyRow kGovPXArchiveDate[] = {
    {4000, "Value (Datebase)"},
};
constexpr PropertyRow kGovPXArchiveString[] = {
    {8150, "FIELD_NAME"},
    {8151, "FIELD_PRICE"},
    {8152, "FIELD_YIELD"},
    {153, "FIELD_SIZE"},
    {8000, "OBJECT_NAME"},
    {8101, "RECORD_CUSIP"},
    {8102, "RECORD_ALIAS"},
    {8117, "RECORD_COUPONRATE"},
    {8118, "RECORD_BASISCONTRACT"},
    {8119, "RECORD_BASISCONVERSIONFACTOR"},
    {8130, "RECORD_LASTHITWORKUPPRICE"},
    {8131, "RECORD_LASTTAKEWORKUPPRICE"},
    {8134, "RECORD_LASTTRANSACTIONTIME"},
    {8135, "RECORD_LASTREFRESHTIME"},
    {8136, "RECORD_LASTDAILYSUMMARYTIME"},
};
// The ids start at 10200, while the other kinds' binary rows start at 10000, so code cannot expect
// id 10000 to exist in each kind that has binary rows.
constexpr PropertyRow kGovPXArchiveBinary[] = {
    {10200, "PAGE_TEXT"},
    {10201, "PAGE_ATTS"},
};

// 36 + 1 + 1 + 0 + 15 + 2 rows make 55. The string rows take positions 38 to 52, and the binary
// rows are at positions 53 and 54.
constexpr PropertyGroups kGovPXArchiveGroups = {{{kGovPXArchiveInt},
                                                 {kGovPXArchiveDouble},
                                                 {kGovPXArchiveDate},
                                                 {},
                                                 {kGovPXArchiveString},
                                                 {kGovPXArchiveBinary}}};

// Positions 0, 1 and 2 are ids 100, 50 and 0. Id 21 has two rows, at positions 19 and 20.
// GetPropertyNameAt reaches both names, while a search by id stops at the first,
// "FIELDD_CURRENCY2".
constexpr PropertyRow kTigerArchiveInt[] = {
    {100, "RECORD_LASTUPDATEDTIME"},
    {50, "FIELD_TYPE"},
    {0, "FIELD_SEQUENCENUMBER"},
    {2, "FIELD_BROADCASTTYPE"},
    {3, "FIELD_DATATYPE"},
    {4, "FIELD_MARKETGROUP"},
    {5, "FIELD_SOURCE"},
    {6, "FIELD_BATCODE"},
    {7, "FIELD_INSTRUMENTCODE"},
    {8, "FIELD_CREATIONTIME"},
    {9, "FIELD_DISPATCHTIME"},
    {10, "FIELD_SPARE"},
    {11, "FIELDI_CURRENCY1"},
    {12, "FIELDI_CURRENCY2"},
    {13, "FIELDI_PERIOD1TYPE"},
    {14, "FIELDI_PERIOD2TYPE"},
    {15, "FIELDI_PERIOD1DURATION"},
    {16, "FIELDI_PERIOD2DURATION"},
    {20, "FIELDD_CURRENCY1"},
    {21, "FIELDD_CURRENCY2"},
    {21, "FIELDD_CURRENCYOFORDER"},
    {22, "FIELDD_PERIOD1TYPE"},
    {23, "FIELDD_PERIOD1TYPE"},
    {24, "FIELDD_PERIOD1DURATION"},
    {25, "FIELDD_PERIOD2DURATION"},
};
constexpr PropertyRow kTigerArchiveDouble[] = {
    {2000, "PROP_VALUEDOUBLE"},
};
constexpr PropertyRow kTigerArchiveDate[] = {
    {4000, "PROP_VALUEDATE"},
};
// Ids 8017 and 8018 carry on the numbering of integer ids 11 to 16, and 8026 and 8027 that of 20
// to 25. The properties with one name prefix are thus split over two tables but share a run of
// numbers.
constexpr PropertyRow kTigerArchiveString[] = {
    {8100, "RECORD_NAME"},   {8050, "FIELD_NAME"},   {8051, "FIELD_TEXT"},    {8017, "FIELDI_PRICE1"},
    {8018, "FIELDI_PRICE2"}, {8026, "FIELDD_PRICE"}, {8027, "FIELDD_AMOUNT"},
};
constexpr PropertyRow kTigerArchiveBinary[] = {
    {10000, "PROP_VALUEBINARY"},
};

// 25 + 1 + 1 + 0 + 7 + 1 rows make 35, with the string rows at positions 27 to 33.
constexpr PropertyGroups kTigerArchiveGroups = {{{kTigerArchiveInt},
                                                 {kTigerArchiveDouble},
                                                 {kTigerArchiveDate},
                                                 {},
                                                 {kTigerArchiveString},
                                                 {kTigerArchiveBinary}}};

// The single row has id 1 but position 0, so even here the two are not interchangeable.
constexpr PropertyRow kCMEArchiveInt[] = {
    {1, "RECORD_LASTUPDATEDTIME"},
};
constexpr PropertyRow kCMEArchiveDouble[] = {
    {2000, "PROP_VALUEDOUBLE"},
};
constexpr PropertyRow kCMEArchiveDate[] = {
    {4000, "PROP_VALUEDATE"},
};
constexpr PropertyRow kCMEArchiveString[] = {
    {8001, "RECORD_NAME"},
    {8050, "FIELD_NAME"},
    {8051, "FIELD_TEXT"},
};
constexpr PropertyRow kCMEArchiveBinary[] = {
    {10000, "PROP_VALUEBINARY"},
};

// Seven rows in total. For position 5, taking away the three one-row groups leaves 2, the third
// string row, id 8051.
constexpr PropertyGroups kCMEArchiveGroups = {
    {{kCMEArchiveInt}, {kCMEArchiveDouble}, {kCMEArchiveDate}, {}, {kCMEArchiveString}, {kCMEArchiveBinary}}};
constexpr InterfaceFileLayout kIndexed = InterfaceFileLayout::IndexedImage;
constexpr InterfaceFileLayout kMemberwise = InterfaceFileLayout::Memberwise;

} // namespace

// Summed from the table sizes on each call, so a new row needs no separate total to be updated.
// Valid positions run from 0 to one less than the result, the range for which RowAt finds a row.
int32_t IfaceDefPredefined::GetPropertyCount() const {
    int32_t count = 0;
    for (const auto& group : groups_)
        count += static_cast<int32_t>(group.size());
    return count;
}

// Turns a position across all groups into a row by taking away one group size after another until
// the rest falls inside a group. For Data/Calc, position 20 becomes 6, 3, 1 and then 0 after the
// first four groups, which is the first string row, id 8000. A position past the last row runs out
// of groups and gives null. The pointer refers to a constant table, so it stays valid after the
// definition is gone.
const PropertyRow* IfaceDefPredefined::RowAt(int32_t index) const {
    // A negative index is refused before the cast to size_t below would turn it into a very large
    // number.
    if (index < 0)
        return nullptr;
    for (const auto& group : groups_) {
        // An empty group is passed over without a special case: no index is below 0, and
        // subtracting a size of 0 leaves the index as it was.
        if (static_cast<size_t>(index) < group.size())
            return &group[index];
        index -= static_cast<int32_t>(group.size());
    }
    return nullptr;
}

// Returns -1 for a position without a row, a value that no table here uses as an id.
// IfaceDefCustom::GetPropertyNameAt tests for the same value.
int32_t IfaceDefPredefined::GetPropertyId(int32_t index) const {
    const PropertyRow* row = RowAt(index);
    return row ? row->id : -1;
}

// Takes the name from the row itself instead of searching by id, so it reaches each row whatever
// group holds it, including a second row with the same id.
const char* IfaceDefPredefined::GetPropertyNameAt(int32_t index) const {
    const PropertyRow* row = RowAt(index);
    return row ? row->name : nullptr;
}

// Scans one group from the start and returns the first match. An id with a type but no row, such
// as 54 in the Screen kind, also ends in null, so callers have to handle null even for ids in a
// valid range.
const char* IfaceDefPredefined::GetPropertyName(int32_t id) const {
    // The type serves as an index into groups_ below, so an id without one has to be turned away
    // first.
    if (!HasPropertyType(id))
        return nullptr;
    for (const PropertyRow& row : groups_[PropertyTypeOf(id)]) {
        if (row.id == id)
            return row.name;
    }
    return nullptr;
}

// The inner braces fill PredefinedTraits in member order: kind, display name, numbered, layout,
// pattern. Kinds 1 to 11 are each used once in this file. IfaceDefCustom reports kind 0 when it
// has no base, so 0 cannot be confused with one of these. The numbered flag is written by hand
// here, whereas IfaceDefCustom::Read works it out from the pattern.
IfaceDefGeneral::IfaceDefGeneral()
    : IfaceDefPredefined({1, "General", false, kIndexed, ""}, kGeneralGroups) {}

// In printf terms the pattern takes a number, padded to at least four digits, and then a text: 12
// and "A" give Screen0012A.sif. The arguments have to be passed in that order.
IfaceDefScreen::IfaceDefScreen()
    : IfaceDefPredefined({2, "Screen", true, kMemberwise, "Screen%.4d%s.sif"}, kScreenGroups) {}

// The pattern takes only a text: "Rates" gives Rates.dcif.
IfaceDefDataCalc::IfaceDefDataCalc()
    : IfaceDefPredefined({3, "Data/Calc", false, kIndexed, "%s.dcif"}, kDataCalcGroups) {}

// Shares its stem and extension with the Screen kind but takes no text: 12 gives Screen0012.sif.
// The extension alone does not tell the two kinds apart.
IfaceDefTovrikScreen::IfaceDefTovrikScreen()
    : IfaceDefPredefined({4, "Tovrik Screen", true, kMemberwise, "Screen%.4d.sif"}, kTovrikScreenGroups) {}

// Four digits are a minimum and not a limit: 7 gives Chart0007.sif, and 12345 gives
// Chart12345.sif.
IfaceDefChart::IfaceDefChart()
    : IfaceDefPredefined({5, "Chart", true, kMemberwise, "Chart%.4d.sif"}, kChartGroups) {}

// Named by a text like Data/Calc, so "Rates" gives Rates.sdif, but its default layout is
// Memberwise and not IndexedImage.
IfaceDefSymbolDataDef::IfaceDefSymbolDataDef()
    : IfaceDefPredefined({6, "Symbol Data Definition", false, kMemberwise, "%s.sdif"}, kSymbolDataDefGroups) {
}

IfaceDefPersistentWorkspace::IfaceDefPersistentWorkspace()
    : IfaceDefPredefined({7, "Persistent Workspace", true, kMemberwise, "%s.pwif"},
                         kPersistentWorkspaceGroups) {}

// This kind and the three archive kinds below have the same layout and numbered flag, and differ
// only in kind number, display name and tables.
IfaceDefGovPXRecord::IfaceDefGovPXRecord()
    : IfaceDefPredefined({8, "GovPX Record", true, kMemberwise, ""}, kGovPXRecordGroups) {}

IfaceDefGovPXArchive::IfaceDefGovPXArchive()
    : IfaceDefPredefined({9, "GovPXArchive", true, kMemberwise, ""}, kGovPXArchiveGroups) {}

IfaceDefTigerArchive::IfaceDefTigerArchive()
    : IfaceDefPredefined({10, "TigerArchive", true, kMemberwise, ""}, kTigerArchiveGroups) {}

IfaceDefCMEArchive::IfaceDefCMEArchive()
    : IfaceDefPredefined({11, "CMEArchive", true, kMemberwise, ""}, kCMEArchiveGroups) {}

} // namespace TheTovrik
