#pragma once

#include "ui/assets/Icons.h"
#include "ui/styles/ButtonIcon.h"
#include "ui/styles/StyleSheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

// A stand-in for the main window: a ribbon with groups of large and small buttons, side panels
// with their headers and toggles, and a dialog-like panel with an accent button. The probes are the
// text-bearing widgets whose contrast the tests measure.
struct SampleWindow {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QTabWidget* ribbon = nullptr;
    QToolButton* big = nullptr;
    QToolButton* small = nullptr;
    QToolButton* disabledBig = nullptr;
    QToolButton* checked = nullptr;
    QToolButton* langOn = nullptr;
    QToolButton* langOff = nullptr;
    QFrame* group = nullptr;
    QLabel* groupLabel = nullptr;
    QFrame* panelHeader = nullptr;
    QLabel* panelTitle = nullptr;
    QPushButton* panelToggle = nullptr;
    QLabel* panelText = nullptr;
    QLabel* panelHint = nullptr;
    QPushButton* accent = nullptr;
    QPushButton* plain = nullptr;

    SampleWindow()
    {
        using namespace TarelBarcode::UI;
        using Assets::IconKey;
        auto* root = new QVBoxLayout(window.get());
        root->setContentsMargins(0, 0, 0, 0);
        root->setSpacing(0);

        ribbon = new QTabWidget;
        Styles::SetStyleClasses(ribbon, QStringLiteral("ribbon"));
        auto* bar = new QFrame;
        Styles::SetStyleClasses(bar, QStringLiteral("ribbonBar"));
        auto* barLayout = new QHBoxLayout(bar);
        barLayout->setContentsMargins(0, 0, 0, 0);
        auto makeGroup = [&](const QString& label, auto fill) {
            auto* frame = new QFrame;
            Styles::SetStyleClasses(frame, QStringLiteral("group"));
            auto* v = new QVBoxLayout(frame);
            v->setContentsMargins(8, 0, 8, 0);
            auto* row = new QHBoxLayout;
            fill(row);
            v->addLayout(row);
            auto* caption = new QLabel(label);
            Styles::SetStyleClasses(caption, QStringLiteral("groupLabel"));
            v->addWidget(caption);
            barLayout->addWidget(frame);
            return std::pair{frame, caption};
        };
        auto tool = [](const QString& text, IconKey icon, const QString& classes) {
            auto* b = new QToolButton;
            b->setText(text);
            b->setIcon(Assets::Icon(icon));
            Styles::SetStyleClasses(b, classes);
            b->setToolButtonStyle(classes.contains(QStringLiteral("big")) ? Qt::ToolButtonTextUnderIcon
                                                                          : Qt::ToolButtonTextBesideIcon);
            return b;
        };
        std::tie(group, groupLabel) = makeGroup(QStringLiteral("Archivo"), [&](QHBoxLayout* row) {
            big = tool(QStringLiteral("Imprimir"), IconKey::IconPrint, QStringLiteral("ribbon big"));
            disabledBig = tool(QStringLiteral("Guardar"), IconKey::IconSave, QStringLiteral("ribbon big"));
            disabledBig->setEnabled(false);
            row->addWidget(big);
            row->addWidget(disabledBig);
        });
        makeGroup(QStringLiteral("Portapapeles"), [&](QHBoxLayout* row) {
            auto* col = new QVBoxLayout;
            small = tool(QStringLiteral("Copiar"), IconKey::IconCopy, QStringLiteral("ribbon"));
            col->addWidget(small);
            col->addWidget(tool(QStringLiteral("Cortar"), IconKey::IconCut, QStringLiteral("ribbon")));
            checked = tool(QStringLiteral("Cuadrícula"), IconKey::IconGrid, QStringLiteral("ribbon"));
            checked->setCheckable(true);
            checked->setChecked(true);
            col->addWidget(checked);
            row->addLayout(col);
        });
        makeGroup(QStringLiteral("Idioma"), [&](QHBoxLayout* row) {
            langOn = new QToolButton;
            langOn->setText(QStringLiteral("ES"));
            langOn->setCheckable(true);
            langOn->setChecked(true);
            Styles::SetStyleClasses(langOn, QStringLiteral("lang"));
            langOff = new QToolButton;
            langOff->setText(QStringLiteral("EN"));
            langOff->setCheckable(true);
            Styles::SetStyleClasses(langOff, QStringLiteral("lang"));
            row->addWidget(langOn);
            row->addWidget(langOff);
        });
        barLayout->addStretch();
        ribbon->addTab(bar, Assets::Icon(IconKey::IconTabHome), QStringLiteral("Inicio"));
        ribbon->addTab(new QWidget, Assets::Icon(IconKey::IconTabView), QStringLiteral("Ver"));
        root->addWidget(ribbon);

        auto* body = new QHBoxLayout;
        body->setSpacing(0);
        auto* left = new QFrame;
        Styles::SetStyleClasses(left, QStringLiteral("panel"));
        left->setFixedWidth(220);
        auto* leftLayout = new QVBoxLayout(left);
        leftLayout->setContentsMargins(0, 0, 0, 0);
        panelToggle = new QPushButton(QStringLiteral("Herramientas"));
        Styles::SetStyleClasses(panelToggle, QStringLiteral("panelToggle"));
        panelToggle->setCheckable(true);
        panelToggle->setChecked(true);
        leftLayout->addWidget(panelToggle);
        auto* list = new QListWidget;
        list->addItem(new QListWidgetItem(Assets::Icon(IconKey::IconText), QStringLiteral("Texto")));
        list->addItem(new QListWidgetItem(Assets::Icon(IconKey::IconBarcode), QStringLiteral("Código")));
        list->addItem(new QListWidgetItem(Assets::Icon(IconKey::IconImage), QStringLiteral("Imagen")));
        leftLayout->addWidget(list);
        panelHint = new QLabel(QStringLiteral("Arrastre un objeto a la etiqueta"));
        Styles::SetStyleClasses(panelHint, QStringLiteral("muted"));
        leftLayout->addWidget(panelHint);
        body->addWidget(left);

        auto* canvas = new QWidget;
        canvas->setMinimumSize(300, 200);
        body->addWidget(canvas, 1);

        auto* right = new QFrame;
        Styles::SetStyleClasses(right, QStringLiteral("panel"));
        right->setFixedWidth(240);
        auto* rightLayout = new QVBoxLayout(right);
        rightLayout->setContentsMargins(0, 0, 0, 0);
        panelHeader = new QFrame;
        Styles::SetStyleClasses(panelHeader, QStringLiteral("panelHeader"));
        auto* headerLayout = new QHBoxLayout(panelHeader);
        headerLayout->setContentsMargins(12, 0, 12, 0);
        panelTitle = new QLabel(QStringLiteral("Propiedades"));
        Styles::SetStyleClasses(panelTitle, QStringLiteral("panelTitle"));
        headerLayout->addWidget(panelTitle);
        rightLayout->addWidget(panelHeader);
        auto* content = new QVBoxLayout;
        content->setContentsMargins(12, 8, 12, 8);
        panelText = new QLabel(QStringLiteral("Nombre del objeto"));
        content->addWidget(panelText);
        content->addStretch();
        auto* buttons = new QHBoxLayout;
        accent = new QPushButton(QStringLiteral("Aceptar"));
        Styles::SetStyleClasses(accent, QStringLiteral("accent"));
        Controls::ButtonIcon::SetForText(accent, accent->text());
        plain = new QPushButton(QStringLiteral("Cancelar"));
        Controls::ButtonIcon::SetForText(plain, plain->text());
        buttons->addWidget(accent);
        buttons->addWidget(plain);
        content->addLayout(buttons);
        rightLayout->addLayout(content);
        body->addWidget(right);
        root->addLayout(body, 1);
        window->resize(900, 460);
    }
};
