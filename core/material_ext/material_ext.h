#pragma once
// The XML forms of the material records: the "material" element inside geometry input files and
// region descriptions, and material files of their own (document type "PelzoMaterial", root
// element "material"). An element holds the material inline, refers to a library material by
// name, or names an external material file, which is read recursively up to ten levels deep.
// The attribute-only form of major version 0 is still read.

#include "libraries/support/material/material.h"

#include <QHash>
#include <QString>

class QXmlStreamReader;
class QXmlStreamWriter;

// How MaterialExt::serialize writes a material.
struct MaterialWriteOptions {
  enum Mode { Inline = 0, LibraryReference = 1, FileReference = 2 };
  int mode = Inline;
  QString filePath;  // the "fromFile" attribute of a file reference
  // Written on the element in every mode (a geometry file's "geomType", for instance).
  QHash<QString, QString> extraAttributes;
};

// Largest material file read: 200 MiB.
constexpr qint64 kMaterialFileMaxMebibytes = 200;
// Deepest nesting of external material files; the element of an eleventh file is refused.
constexpr int kMaterialMaxNestingLevel = 10;

class MaterialExt {
 public:
  explicit MaterialExt(PelzoMaterial& material) : material_(material) {}

  // Writes one "material" element (version "1").
  void serialize(QXmlStreamWriter& xml, const MaterialWriteOptions& options) const;
  // Reads the "material" element the reader stands on, to its end element. Fields the element
  // does not mention keep their values. A relative "fromFile" is taken relative to
  // `base_folder`; callers inside other documents pass nesting level 0. Failures are raised on
  // the reader ("Error loading material: %1", "Error loading external material file: %1").
  void unserialize(QXmlStreamReader& xml, const QString& base_folder, int nesting_level);
  // The attribute-only form of major version 0 of the current element.
  void unserializeVersion0(QXmlStreamReader& xml);
  // A whole material document: checks the document type, then reads the "material" root.
  void unserializeDocument(QXmlStreamReader& xml, const QString& base_folder, int nesting_level);

 private:
  PelzoMaterial& material_;
};

class MaterialParameterValueExt {
 public:
  explicit MaterialParameterValueExt(PelzoMaterialParameterValue& value) : value_(value) {}

  // One parameter-value element named `element_name` ("epsilon" or "mu").
  void serialize(QXmlStreamWriter& xml, const QString& element_name) const;
  // Reads the element the reader stands on; fields its kind does not touch keep their values.
  void unserialize(QXmlStreamReader& xml);

 private:
  PelzoMaterialParameterValue& value_;
};

// Reads a material file into `material`. Empty on success, else the reason: "The specified file
// doesn't exist.", "The specified file exceeds the maximum allowed size of 200 MiB.", "Cannot
// open file: …", "Cannot load material file: …" (with the reader's error), "Cannot read file: …".
// A FIFO or device in the file's place fails at once.
QString loadMaterialFile(PelzoMaterial& material, const QString& path, int nesting_level);
