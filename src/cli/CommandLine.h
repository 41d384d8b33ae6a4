#pragma once

#include "PageSelection.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What the renderer's command line asks for.
struct CommandLine {
    enum class Action { Render, Help, Version };

    Action action = Action::Render;
    QStringList inputs;
    QString output;              // a PDF file, or a folder when outputIsFolder
    bool outputIsFolder = false; // ends with "/", or several inputs
    QString pngFolder;
    PageSelection pages;
    QList<QPair<QString, QString>> parameters; // name, value as typed
    bool print = false;
    bool xlsxLayout = false; // a workbook as the pages look, not only their data
    QString printer;         // empty: the default printer
    int copies = 1;
    int jobs = 1;

    // Reads the arguments (without the program's name); false with a one-line Portuguese
    // message when they are not usable.
    static bool parse(const QStringList &arguments, CommandLine &line, QString &message);

    static QString helpText();
    static QString versionText();
};
