#pragma once
// What a configured build folder lists for the layer check: the layers (layers.txt), the headers of
// src/ with their libraries (header_sources.txt) and the compile database (compile_commands.json).

#include "CompileDatabase.h"
#include "HeaderList.h"
#include "LayerRules.h"

#include <QList>
#include <QString>
#include <optional>

struct BuildListing {
    QString buildDir;
    LayerRules rules;
    CompileDatabase database;
    QList<ListedHeader> headers;

    // Reads the three files of <buildDir>. Nothing, with *error set, when one is missing or
    // unreadable.
    static std::optional<BuildListing> read(const QString &buildDir, QString *error);
};
