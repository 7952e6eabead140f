// KGZUBRA1's exports, in ordinal order.
#include <win16/module.h>

#include "exports.h"

namespace {

// The row at index i carries ordinal i + 1, which the tests check row by row. A host may bind by
// number alone, so a new entry belongs at the end and an existing one keeps its ordinal. Each
// function must match the signature that kgzubra1.h lists under the same number; 19 and 20 share
// one, as do 21 and 28, so a swap within such a pair would still fit its signature. Names are
// stored in upper case and found whatever case the host uses. WEP and LIBMAIN are exported here
// and also handed to the library macro below.
const win16::ExportDef kExports[] = {
    win16::Export(1, "SETZUBRANUMBERFIELD1", &SetZubraNumberField1),
    win16::Export(2, "SETZUBRANUMBERFIELD", &SetZubraNumberField),
    win16::Export(3, "SETZUBRATIMEFIELD1", &SetZubraTimeField1),
    win16::Export(4, "SETZUBRATIMEFIELD", &SetZubraTimeField),
    win16::Export(5, "SETZUBRASTRINGFIELD1", &SetZubraStringField1),
    win16::Export(6, "SETZUBRASTRINGFIELD", &SetZubraStringField),
    win16::Export(7, "SETZUBRATEXTLIST1", &SetZubraTextList1),
    win16::Export(8, "SETZUBRATEXTLIST", &SetZubraTextList),
    win16::Export(9, "GETZUBRANUMBERFIELD", &GetZubraNumberField),
    win16::Export(10, "GETZUBRASTRINGFIELD1", &GetZubraStringField1),
    win16::Export(11, "GETZUBRASTRINGFIELD", &GetZubraStringField),
    win16::Export(12, "GETZUBRATEXTLIST1", &GetZubraTextList1),
    win16::Export(13, "GETZUBRATEXTLIST", &GetZubraTextList),
    win16::Export(14, "ZUBRAFRIENDLYINIT", &ZubraFriendlyInit),
    win16::Export(15, "ZUBRAFRIENDLYTERM", &ZubraFriendlyTerm),
    win16::Export(16, "GETZUBRAFIELDTYPE", &GetZubraFieldType),
    win16::Export(17, "GETZUBRANUMERICVALUE", &GetZubraNumericValue),
    win16::Export(18, "SETZUBRANUMERICVALUE", &SetZubraNumericValue),
    win16::Export(19, "GETZUBRADATETIME", &GetZubraDateTime),
    win16::Export(20, "SETZUBRADATETIME", &SetZubraDateTime),
    win16::Export(21, "GETZUBRANUMERICLIST", &GetZubraNumericList),
    win16::Export(22, "SETZUBRANUMERICLIST", &SetZubraNumericlist),
    win16::Export(23, "NOTECOPY", &NoteCopy),
    win16::Export(24, "ITEMGETTEXTLISTENTRIES", &ItemGetTextListEntries),
    win16::Export(25, "ITEMGETTEXTLISTENTRY", &ItemGetTextListEntry),
    win16::Export(26, "ITEMCREATETEXTLIST", &ItemCreateTextList),
    win16::Export(27, "ITEMAPPENDTEXTLIST", &ItemAppendTextList),
    win16::Export(28, "GETZUBRADATETIMELIST", &GetZubraDateTimeList),
    win16::Export(29, "SETZUBRADATETIMELIST", &SetZubraDateTimeList),
    win16::Export(30, "WEP", &KgzWep),
    win16::Export(31, "LIBMAIN", &KgzLibMain),
};

}  // namespace

// The local heap the library's stack block comes from.
WIN16_LIBRARY_HEAP(kExports, &KgzLibMain, &KgzWep, 1024)
