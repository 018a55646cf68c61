#include "ui/localization/Texts.h"

#include "ui/localization/TextFormat.h"
#include "ui/localization/TextTable.h"

#include <stdexcept>
#include <utility>

namespace TarelBarcode::UI::Localization {

namespace {

struct TextPair {
    QString Spanish;
    QString English;
};

using TextMap = QHash<QString, TextPair>;

// Built whole before it is published, so no lookup sees a half-filled table.
const TextMap& Table()
{
    static const TextMap table = [] {
        TextMap map;
        const auto rows = TextTableRows();
        map.reserve(static_cast<qsizetype>(rows.size()));
        for (const TextRow& row : rows)
            map.insert(QString::fromUtf16(row.Key),
                       TextPair{QString::fromUtf16(row.Spanish), QString::fromUtf16(row.English)});
        return map;
    }();
    return table;
}

void RequireKey(const QString& key)
{
    if (key.isNull()) throw std::invalid_argument("The argument 'key' is missing.");
}

}  // namespace

TextEntry::TextEntry(const Texts& owner, QString key) : owner_(owner), key_(std::move(key))
{}

QString TextEntry::Value() const
{
    return Texts::Get(key_, owner_.Language());
}

void TextEntry::Refresh()
{
    emit ValueChanged();
}

QMetaObject::Connection TextEntry::Subscribe(const QObject* context, std::function<void(const QString&)> observer)
{
    observer(Value());
    return connect(this, &TextEntry::ValueChanged, context,
                   [this, observer = std::move(observer)] { observer(Value()); });
}

Texts& Texts::Current()
{
    static Texts instance;
    Table();
    return instance;
}

QString Texts::Get(const QString& key, AppLanguage language)
{
    RequireKey(key);
    const TextMap& table = Table();
    const auto it = table.constFind(key);
    if (it == table.constEnd()) return key;
    switch (language) {
    case AppLanguage::English:
        return it->English;
    case AppLanguage::Spanish:
        return it->Spanish;
    }
    return it->Spanish;
}

QLocale Texts::Culture() const
{
    switch (language_) {
    case AppLanguage::English:
        return QLocale(QStringLiteral("en_US"));
    case AppLanguage::Spanish:
        return QLocale(QStringLiteral("es_419"));
    }
    return QLocale(QStringLiteral("es_419"));
}

QString Texts::Format(const QString& key) const
{
    return Get(key, language_);
}

QString Texts::Format(const QString& key, const QVariantList& arguments) const
{
    const QString text = Get(key, language_);
    if (arguments.isEmpty()) return text;
    return FormatText(text, arguments, Culture());
}

bool Texts::Use(AppLanguage language)
{
    if (language == language_) return false;
    emit LanguageChanging();
    language_ = language;
    for (const auto& entry : std::as_const(entries_)) entry->Refresh();
    emit LanguageChanged();
    return true;
}

TextEntry& Texts::Bind(const QString& key)
{
    RequireKey(key);
    auto& entry = entries_[key];
    if (!entry) entry = std::make_shared<TextEntry>(*this, key);
    return *entry;
}

}  // namespace TarelBarcode::UI::Localization
