// The error log's redaction: the bytes give a password and the text around the connection string
// it stands in. The password is written the way the connection-string grammar takes it (bare,
// or braced with its closing braces doubled when it needs quoting), under one of the keys a
// password goes by; whatever it is, none of it is left in the redacted text.

#include "FuzzSupport.h"

#include "ui/services/PrivateFiles.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace TarelBarcode::UI::Services;
using namespace TarelBarcode::Fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    static const char* keys[] = {
        "PWD", "Password", "pwd", "PassWord", "passwd", "Contraseña", "Jet OLEDB:Database Password"};
    const QString key = QString::fromUtf8(keys[in.ConsumeIntegralInRange<size_t>(0, std::size(keys) - 1)]);
    // The text before stays on a line of its own, as a log entry puts it.
    const QString before = QString::fromStdString(in.ConsumeRandomLengthString(200)).remove(u'\r').remove(u'\n');
    const QString secret = QString::fromStdString(in.ConsumeRandomLengthString(60));
    const QString after = QString::fromStdString(in.ConsumeRemainingBytesAsString());
    // A password on several lines is no connection string; a short one may be in any text.
    if (secret.size() < 4 || secret.contains(u'\r') || secret.contains(u'\n')) return 0;
    const bool bare = !secret.contains(u';') && !secret.startsWith(u'{') && !secret.startsWith(u'"')
        && !secret.startsWith(u'\'') && !secret.startsWith(u' ') && !secret.startsWith(u'\t');
    const QString value = bare ? secret : u'{' + QString(secret).replace(u'}', QStringLiteral("}}")) + u'}';
    const QString text = before + QStringLiteral("\r\nServer=db;Uid=ana;") + key + u'=' + value
        + QStringLiteral(";Port=3306\r\n") + after;
    const QString redacted = PrivateFiles::Redact(text);
    const QString without = PrivateFiles::Redact(QString(text).replace(value, QStringLiteral("x")));
    if (redacted.contains(secret) && !without.contains(secret) && !before.contains(secret) && !after.contains(secret))
        Finding("a password left in the log:", redacted);
    return 0;
}
