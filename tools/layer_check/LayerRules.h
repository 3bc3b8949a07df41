#pragma once
// The layers of src/ as the build writes them (<build>/layers.txt, from cmake/GlintarLayers.cmake,
// the one place they are written) and the rules the layer check holds every file an object read
// against. A file of a layer's folder may read its own folder and the folders of lower layers;
// never a folder of its own layer or above, nor the executables' own files at the root of src/,
// which may read any folder but Framewick's. Framewick reads its own folder and the folders it
// reaches (and what lies in them), and no other folder reads Framewick. A nested folder named as
// a layer (core/gui, update/window) is a layer of its own; its parent's other files sit in the
// parent's layer.
//
// A folder's place for the rules is its layer key: the layer folder it lies in (the longest that
// names it), "top" for src/ itself, "framewick", or "" for a folder of src/ no layer names.

#include <QHash>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <optional>

class LayerRules {
public:
    static constexpr QLatin1String top{"top"};
    static constexpr QLatin1String framewick{"framewick"};

    // Reads the layers file: lines "layer <folder>..." lowest first, then "framewick <folder>...";
    // blank lines and # comments aside. Nothing, with *error set, for a line of another form, no
    // layer or no framewick line.
    static std::optional<LayerRules> parse(const QString &text, QString *error);

    // The layer key of a folder given relative to src/ ("" for src/ itself).
    QString layerOfFolder(const QString &folder) const;
    // The layer key of a file the build made, by its path relative to the build's src/: what a
    // target's CMakeFiles/ or <target>_autogen/ folder holds (the first such folder on the path:
    // the object of a generated source lies in CMakeFiles/ twice) belongs to the folder of that
    // target's CMakeLists.txt, anything else to the folder it lies in.
    QString layerOfBuilt(const QString &relative) const;
    // Why a file of layer key <from> may not read a file of layer key <to>, whose path below src/
    // starts with the folder <toTop>; empty when it may.
    QString refusal(const QString &from, const QString &to, const QString &toTop) const;

private:
    QHash<QString, int> rank; // each layer folder's layer, lowest 0
    QStringList reaches;      // the top folders Framewick may read
};
