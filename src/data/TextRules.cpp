#include "data/TextRules.h"

#include "core/values/Decimal.h"
#include "core/values/TextComparison.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <memory>

namespace TarelBarcode::Data::TextRules {

namespace {

// One collator per thread: ICU collators are not safe for concurrent use.
icu::Collator* PrimaryCollator()
{
    thread_local const std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) return std::unique_ptr<icu::Collator>();
        c->setStrength(icu::Collator::PRIMARY);  // neither case nor accents count
        return c;
    }();
    return collator.get();
}

int Sign(int v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

}  // namespace

int CompareValues(const QString& a, const QString& b)
{
    const QString ta = a.trimmed(), tb = b.trimmed();
    const auto da = Core::Decimal::Parse(ta), db = Core::Decimal::Parse(tb);
    if (da && db) {
        const auto order = da->Compare(*db);
        return order < 0 ? -1 : order > 0 ? 1 : 0;
    }
    if (icu::Collator* collator = PrimaryCollator()) {
        UErrorCode status = U_ZERO_ERROR;
        const auto r =
            collator->compare(reinterpret_cast<const UChar*>(ta.utf16()), static_cast<int32_t>(ta.size()),
                              reinterpret_cast<const UChar*>(tb.utf16()), static_cast<int32_t>(tb.size()), status);
        if (U_SUCCESS(status)) return r < 0 ? -1 : r > 0 ? 1 : 0;
    }
    return Sign(Folded(ta).compare(Folded(tb)));
}

bool EqualTexts(const QString& a, const QString& b)
{
    return Core::CompareIgnoringCase(a.trimmed(), b.trimmed()) == 0;
}

QString Folded(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing) out += c;
    return out.toCaseFolded();
}

}  // namespace TarelBarcode::Data::TextRules
