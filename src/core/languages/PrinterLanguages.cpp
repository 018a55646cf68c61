#include "core/languages/PrinterLanguages.h"

#include "core/languages/EplCompiler.h"
#include "core/languages/TsplCompiler.h"
#include "core/languages/ZplCompiler.h"

namespace TarelBarcode::Core {

const std::vector<const IPrinterLanguage*>& PrinterLanguages::All()
{
    static const ZplCompiler zpl;
    static const TsplCompiler tspl;
    static const EplCompiler epl;
    static const std::vector<const IPrinterLanguage*> all{&zpl, &tspl, &epl};
    return all;
}

const IPrinterLanguage* PrinterLanguages::Find(const QString& id)
{
    for (const auto* language : All())
        if (language->Id().compare(id, Qt::CaseInsensitive) == 0) return language;
    return nullptr;
}

}  // namespace TarelBarcode::Core
