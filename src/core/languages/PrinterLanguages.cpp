#include "core/languages/PrinterLanguages.h"

#include "core/languages/CpclCompiler.h"
#include "core/languages/DplCompiler.h"
#include "core/languages/EplCompiler.h"
#include "core/languages/EscPosCompiler.h"
#include "core/languages/EzplCompiler.h"
#include "core/languages/SbplCompiler.h"
#include "core/languages/TsplCompiler.h"
#include "core/languages/ZplCompiler.h"

namespace TarelBarcode::Core {

const std::vector<const IPrinterLanguage*>& PrinterLanguages::All()
{
    static const ZplCompiler zpl;
    static const TsplCompiler tspl;
    static const CpclCompiler cpcl;
    static const EplCompiler epl;
    static const SbplCompiler sbpl;
    static const EzplCompiler ezpl;
    static const DplCompiler dpl;
    static const EscPosCompiler escpos;
    static const std::vector<const IPrinterLanguage*> all{&zpl, &tspl, &cpcl, &epl, &sbpl, &ezpl, &dpl, &escpos};
    return all;
}

const IPrinterLanguage* PrinterLanguages::Find(const QString& id)
{
    for (const auto* language : All())
        if (language->Id().compare(id, Qt::CaseInsensitive) == 0) return language;
    return nullptr;
}

}  // namespace TarelBarcode::Core
