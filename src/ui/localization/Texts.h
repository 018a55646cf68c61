#pragma once

#include "ui/localization/AppLanguage.h"
#include "ui/localization/TextFormat.h"

#include <QHash>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <type_traits>

namespace TarelBarcode::UI::Localization {

class Texts;

// The live text of one key: its value follows every language switch.
class TextEntry : public QObject {
    Q_OBJECT
public:
    TextEntry(const Texts& owner, QString key);

    const QString& Key() const { return key_; }
    // Looked up again on every read, in the owner's current language.
    QString Value() const;
    // Announces a new Value.
    void Refresh();
    // Delivers the current text at once and again after every refresh, until the
    // connection is broken or the context is destroyed.
    QMetaObject::Connection Subscribe(const QObject* context, std::function<void(const QString&)> observer);

signals:
    void ValueChanged();

private:
    const Texts& owner_;
    QString key_;
};

// The one text service: the compiled-in table of Spanish and English texts, lookup,
// formatting in the culture of the current language, and the language switch.
// The table is filled once and only read afterwards, so Get is safe from any thread;
// Language, Use, Bind and the notices belong to the user-interface thread.
class Texts : public QObject {
    Q_OBJECT
public:
    static Texts& Current();

    // The key's text in that language; the key itself when the table lacks it.
    // A null key is refused with std::invalid_argument naming "key".
    static QString Get(const QString& key, AppLanguage language);

    QString operator[](const QString& key) const { return Get(key, language_); }
    AppLanguage Language() const { return language_; }
    // "en-US" for English, "es-419" for Spanish.
    QLocale Culture() const;

    // The key's text in the current language; with arguments it is filled in one pass under
    // Culture (see FormatText), without arguments braces stay as they are.
    QString Format(const QString& key) const;
    QString Format(const QString& key, const QVariantList& arguments) const;
    template <class... Args>
    requires(sizeof...(Args) > 0) QString Format(const QString& key, const Args&... arguments)
    const { return Format(key, QVariantList{Argument(arguments)...}); }

    // Switches the language and refreshes every live entry between LanguageChanging and
    // LanguageChanged; false, with no notice, when the language already is current.
    bool Use(AppLanguage language);

    // The shared live entry of the key, made on first use and kept.
    TextEntry& Bind(const QString& key);

signals:
    // Before the first entry takes the new language: a view may hold its paints till the end.
    void LanguageChanging();
    void LanguageChanged();

private:
    Texts() = default;

    template <class T>
    static QVariant Argument(const T& value)
    {
        if constexpr (std::is_convertible_v<const T&, const char*>)
            return QString::fromUtf8(value);
        else
            return QVariant::fromValue(value);
    }

    AppLanguage language_ = AppLanguage::Spanish;
    QHash<QString, std::shared_ptr<TextEntry>> entries_;
};

}  // namespace TarelBarcode::UI::Localization
