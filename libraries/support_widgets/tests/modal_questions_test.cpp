// The real file dialog behind the modal questions, driven offscreen.
#include "libraries/support_widgets/modal_questions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>

#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

namespace {

class ModalQuestionsTest : public orim_test::WidgetTest {};

// Names typed into the dialog come back, also those its filter hides while a shown file is
// selected: the caller refuses them in words instead of never seeing them.
TEST_F(ModalQuestionsTest, TypedNamesTheFilterHidesComeBack) {
  QTemporaryDir folder;
  for (const char* name : {"four.s4p", "two.s2p"}) {
    QFile file(QDir(folder.path()).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  bool typed = false;
  int looks = 0;
  QTimer typist;
  QObject::connect(&typist, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    const QListView* list = dialog ? dialog->findChild<QListView*>("listView") : nullptr;
    // Once the folder is listed: the shown file clicked, then both names typed.
    if (list == nullptr || list->model()->rowCount(list->rootIndex()) < 1) {
      if (dialog != nullptr && ++looks > 1500) {  // 30 s without a listing: give up
        typist.stop();
        QMetaObject::invokeMethod(dialog, "reject");
      }
      return;
    }
    typist.stop();
    QLineEdit* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    list->selectionModel()->select(list->model()->index(0, 0, list->rootIndex()),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    edit->setText("\"four.s4p\" \"two.s2p\"");
    typed = true;
    QMetaObject::invokeMethod(dialog, "accept");
  });
  typist.start(20);
  QString filter;
  QStringList files = modalQuestions().getOpenFileNames(nullptr, "Choose Files", folder.path(),
                                                        "TouchStone Files (*.s4p);;All Files (*)",
                                                        &filter, QFileDialog::DontUseNativeDialog);
  ASSERT_TRUE(typed);
  files.sort();
  EXPECT_EQ(files, QStringList({QDir(folder.path()).filePath("four.s4p"),
                                QDir(folder.path()).filePath("two.s2p")}));
  EXPECT_EQ(filter, "TouchStone Files (*.s4p)");
}

}  // namespace
