#pragma once

#include "core/editing/ObjectMeasure.h"
#include "core/model/EnumNames.h"
#include "core/model/LabelDocument.h"
#include "core/model/LabelLayout.h"
#include "core/model/LabelObjects.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace TarelBarcode::Core {

TAREL_ENUM(AlignMode, Left, Center, Right, Top, Middle, Bottom)

// A selection or any other run of objects that live in some list of a document.
using ObjectRefs = std::vector<LabelObject*>;

// Stateless edits of objects and lists, in place. The caller records undo steps.
class LabelEditing {
public:
    // Innermost groups first; a group without children keeps its box.
    static void UpdateGroupBounds(const ObjectRefs& objects);
    static void UpdateGroupBounds(const ObjectList& objects);
    // Stores the measured size of every text and barcode, then the boxes of the groups.
    static void SyncStoredSizes(LabelDocument& document, const IObjectMeasure& measure);

    // The first object is the reference and never moves; locked objects don't either.
    static bool Align(const ObjectRefs& objects, AlignMode mode);
    static bool Distribute(const ObjectRefs& objects, bool horizontal);

    // The new group in the list, or null when fewer than two selected objects are in it.
    static GroupObject* Group(ObjectList& list, const ObjectRefs& selected, const QString& name);
    // The former children, now in the list; empty when the group is not in the list.
    static ObjectRefs Ungroup(ObjectList& list, const GroupObject* group);
    static bool Reorder(ObjectList& list, const ObjectRefs& selected, bool toFront);

    // Clipboard bytes: a complete label file holding the objects and the resources their images use.
    static QByteArray Copy(const ObjectRefs& objects, const std::vector<EmbeddedResource>& resources = {});
    // The clipboard's objects with fresh ids. With a target, its resources gain those of the
    // clipboard whose id it lacks. Bytes that are not a label file throw TlabFormatException.
    static ObjectList Restore(const QByteArray& bytes, std::vector<EmbeddedResource>* targetResources = nullptr);

    // base + 1, base + 2 ... : the first not used by any object of the document, ignoring case.
    static QString UniqueName(const LabelDocument& document, const QString& base);
    // Renames objects whose name is empty or taken, from the name without its trailing digits.
    // baseFor, when given, may replace that base (empty when nothing is left) for the object.
    using NameBase = std::function<QString(const LabelObject& object, const QString& base)>;
    static void EnsureUniqueNames(const LabelDocument& document, const ObjectRefs& objects,
                                  const NameBase& baseFor = {});

    // Every object and, after each group, its children, depth first.
    static ObjectRefs Flatten(const ObjectRefs& objects);
    static ObjectRefs Flatten(const ObjectList& objects);

    static ObjectRefs Refs(const ObjectList& objects);

    // Every value of the document that can name a variable: texts, barcodes and images (groups
    // included), the RFID tag's fields and the data filters.
    static std::vector<ValueSource*> ValueSources(LabelDocument& document);
    // The values among those that show the variable, its name compared ignoring case.
    static std::vector<ValueSource*> SourcesShowing(LabelDocument& document, const QString& variableName);
};

}  // namespace TarelBarcode::Core
