#include "ui/services/PrivateFiles.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::UI::Services;

TEST(PrivateFilesRedact, TheWholeValueGoesAsTheConnectionStringReadsIt)
{
    struct Case {
        const char* text;
        const char* redacted;
    };
    const Case cases[] = {
        {"Server=db;Uid=ana;PWD=hunter2;Port=3306", "Server=db;Uid=ana;PWD=***;Port=3306"},
        {"Server=db;PWD=Clave 2024;Port=1", "Server=db;PWD=***;Port=1"},
        {"PWD=Clave 2024", "PWD=***"},
        {"pwd = a,b;Uid=x", "pwd = ***;Uid=x"},
        {"Password={ab}}c;d};Uid=x", "Password=***;Uid=x"},
        {"Password=\"ab\"\"c;d\";Uid=x", "Password=***;Uid=x"},
        {"Password='ab''c;d';Uid=x", "Password=***;Uid=x"},
        {"Jet OLEDB:Database Password=s e;Mode=1", "Jet OLEDB:Database Password=***;Mode=1"},
        {"Contraseña: mi clave\r\nsiguiente línea", "Contraseña: ***\r\nsiguiente línea"},
        {"Password={open to the end\r\nnext", "Password=***\r\nnext"},
        {"Password=\r\nnext", "Password=***\r\nnext"},
        {"a passwordless line", "a passwordless line"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrivateFiles::Redact(QString::fromUtf8(c.text)), QString::fromUtf8(c.redacted)) << c.text;
}
