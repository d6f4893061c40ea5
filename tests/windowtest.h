// A fresh working folder and window for each test; "dict.txt" is made by the test.
#pragma once

#include "main.h"
#include "testutil.h"

#include <QDir>

namespace quorvella::test {

class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(files_.path("")));
    }
    void TearDown() override
    {
        delete form_;
        form_ = nullptr;
        QDir::setCurrent(saved_);
    }
    TForm1 *start()
    {
        form_ = new TForm1;
        return form_;
    }

    TempFiles files_;
    QString saved_;
    TForm1 *form_ = nullptr;
};

} // namespace quorvella::test
