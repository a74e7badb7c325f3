#pragma once
// Exports a material page's settings through its export dialog, answered with a path; the
// dialog's title and filter are checked. Both material pages share the settings-file dialogs.

#include <QString>

#include "testing/widgets/answered_questions.h"

#include <gtest/gtest.h>

namespace material_settings_test {

// The settings file written through the export with the page as it stands: `path`.
template <class Page>
QString exportThroughDialog(Page* page, const QString& path) {
  orim_test::AnsweredQuestions answers;
  answers.answer(orim_test::Answer::saveFile(path));
  page->exportSettings();
  EXPECT_EQ(answers.asked().size(), 1u);
  if (!answers.asked().empty()) {
    EXPECT_EQ(answers.asked()[0].title, "Export to File");
    EXPECT_EQ(answers.asked()[0].filter, "XML Files (*.xml);;All Files (*)");
  }
  return path;
}

}  // namespace material_settings_test
