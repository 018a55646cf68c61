#include "import/LabelImporter.h"

#include "import/EplImporter.h"
#include "import/TsplImporter.h"
#include "import/ZplImporter.h"

#include <QRegularExpression>

#include <algorithm>

namespace TarelBarcode::Core {

namespace {

const QRegularExpression TsplSize(QStringLiteral("(?im)^\\s*SIZE\\s+[\\d.]+"));
const QRegularExpression TsplCls(QStringLiteral("(?im)^\\s*CLS\\s*$"));
const QRegularExpression TsplPrint(QStringLiteral("(?im)^\\s*PRINT\\s+\\d"));
const QRegularExpression EplStart(QStringLiteral("(?m)^N\\s*$"));
const QRegularExpression EplField(QStringLiteral("(?m)^(A|B|b|LO|X|GW)\\d+,\\d+,"));
const QRegularExpression EplPrint(QStringLiteral("(?m)^P\\d+"));

}  // namespace

std::optional<QString> LabelImporter::Detect(const QByteArray& bytes)
{
    if (ZplImporter::LooksLikeZpl(bytes)) return QStringLiteral("zpl");
    const QString sample = QString::fromLatin1(bytes.first(std::min<qsizetype>(bytes.size(), 16384)));
    if (TsplSize.match(sample).hasMatch()) return QStringLiteral("tspl");
    if (TsplCls.match(sample).hasMatch() && TsplPrint.match(sample).hasMatch()) return QStringLiteral("tspl");
    if (!EplStart.match(sample).hasMatch()) return std::nullopt;
    if (EplField.match(sample).hasMatch() || EplPrint.match(sample).hasMatch()) return QStringLiteral("epl");
    return std::nullopt;
}

ZplImportResult LabelImporter::Import(const QByteArray& bytes, int32_t dpi, const QString& name,
                                      const CancellationToken& token)
{
    return Import(bytes, dpi, name, Detect(bytes).value_or(QString()), token);
}

ZplImportResult LabelImporter::Import(const QByteArray& bytes, int32_t dpi, const QString& name,
                                      const QString& language, const CancellationToken& token)
{
    if (language == u"tspl") return TsplImporter::Import(bytes, dpi, name, token);
    if (language == u"epl") return EplImporter::Import(bytes, dpi, name, token);
    return ZplImporter::Import(bytes, dpi, name, token);
}

}  // namespace TarelBarcode::Core
