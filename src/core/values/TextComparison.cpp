/*
 * Compares text without regard to case, in two ways. SameName decides whether two names are the
 * same with Qt's locale-independent comparison, while CompareIgnoringCase orders text by ICU's
 * root collation and falls back to Qt if ICU fails.
 */
#include "core/values/TextComparison.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <memory>

namespace TarelBarcode::Core {

bool SameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

namespace {

// One collator per thread: ICU collators are not safe for concurrent use.
icu::Collator* RootCollator()
{
    // Built on a thread's first call and owned by that thread. A failed creation is kept as null,
    // so the thread doesn't try again and uses the fallback from then on.
    thread_local const std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) return std::unique_ptr<icu::Collator>();
        c->setStrength(icu::Collator::SECONDARY);  // accents count, case does not
        return c;
    }();
    return collator.get();
}

}  // namespace

int CompareIgnoringCase(const QString& a, const QString& b)
{
    if (icu::Collator* collator = RootCollator()) {
        UErrorCode status = U_ZERO_ERROR;
        const auto result =
            collator->compare(reinterpret_cast<const UChar*>(a.utf16()), static_cast<int32_t>(a.size()),
                              reinterpret_cast<const UChar*>(b.utf16()), static_cast<int32_t>(b.size()), status);
        if (U_SUCCESS(status)) return result < 0 ? -1 : result > 0 ? 1 : 0;
    }
    // Orders by character code instead of by language rules, so é sorts after z here but next to e
    // in ICU.
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace TarelBarcode::Core
