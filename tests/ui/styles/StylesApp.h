#pragma once

#include "ui/styles/AppStyle.h"

#include <QApplication>

// One widget application for the tests that need it, made on first use: the test of Skins::Apply
// without an application runs in a child process before any is made.
inline QApplication& StylesApp()
{
    static int argc = 1;
    static char name[] = "tests_ui_styles";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        QApplication::setStyle(TarelBarcode::UI::Styles::CreateAppStyle());
        return a;
    }();
    return *app;
}
