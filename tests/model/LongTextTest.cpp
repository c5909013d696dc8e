#include "tests/model/WindowUnderModel.h"

#include <gtest/gtest.h>

// A colour box has no length limit: however long a text is, its leading
// number is read from the whole of it.
namespace {

TEST(ColourTextBoxes, PastedTextIsReadWholeWhateverItsLength)
{
    const QString texts[] = {QString(40000, u'0') + u'7', QString(40000, u' ') + u'9',
                             QString(32766, u' ') + QStringLiteral("12")};
    for (const QString& text : texts) {
        WindowUnderModel w({});
        EXPECT_EQ(w.paste(0, text), "");
    }
}

TEST(ColourTextBoxes, TypingGoesOnPastAnyLength)
{
    WindowUnderModel w({});
    // Red is 0 already, so the long text stays as it was pasted.
    ASSERT_EQ(w.paste(0, QStringLiteral("0")), "");
    ASSERT_EQ(w.paste(0, QString(32767, u'0')), "");
    EXPECT_EQ(w.typeAtEnd(0, QStringLiteral("5")), "");
}

}  // namespace
