/*
 * Checks the helpers that read and write Qt properties by name against a small QObject with an
 * int, bool, string, object, enum and event property. Each test builds its own control, and the
 * setters are judged by the backing members rather than by the getters, so that two matching
 * mistakes can't cancel out. A missing or unfitting property and a null object are passed over
 * silently, whereas an unknown enum value name raises an exception.
 */
#include "Exception.h"
#include "utils/kwPropUtils.h"

#include <gtest/gtest.h>

#include <functional>

using TTestEvent = std::function<void(QObject*)>;

class TTestSource : public QObject
{
    Q_OBJECT
};

// Shares no base with TTestSource except QObject, and has its own meta object, so the wrong-class
// case has something to reject.
class TTestOther : public QObject
{
    Q_OBJECT
};

class TTestControl : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int MaxLength MEMBER FMaxLength)
    Q_PROPERTY(bool ReadOnly MEMBER FReadOnly)
    Q_PROPERTY(QString DataField MEMBER FDataField)
    Q_PROPERTY(TTestSource* DataSource MEMBER FDataSource)
    Q_PROPERTY(TAlign Alignment MEMBER FAlignment)
    Q_PROPERTY(TTestEvent OnChange READ OnChange WRITE SetOnChange)

public:
    enum class TAlign { taLeft, taRight, taCenter };
    // Puts the value names into the meta object, which is what allows a lookup by the text
    // "taCenter". The ordinals follow the declaration order (0, 1, 2), and the tests depend on
    // them.
    Q_ENUM(TAlign)

    TTestEvent OnChange() const { return FOnChange; }
    void SetOnChange(const TTestEvent& AValue) { FOnChange = AValue; }

    int FMaxLength = 0;
    bool FReadOnly = false;
    QString FDataField;
    TTestSource* FDataSource = nullptr;
    TAlign FAlignment = TAlign::taLeft;
    TTestEvent FOnChange;
};

namespace {

TEST(kwPropUtils, FindsPropertiesExactlyOrWithoutCase)
{
    TTestControl control;
    EXPECT_TRUE(S_HasProperty(&control, "DataField"));
    EXPECT_TRUE(S_HasProperty(&control, "datafield"));
    EXPECT_FALSE(S_HasProperty(&control, "DataFieldX"));
    EXPECT_FALSE(S_HasProperty(nullptr, "DataField"));
}

TEST(kwPropUtils, SettersWriteFittingProperties)
{
    TTestControl control;
    TTestSource source;
    S_SetOrdPropByName(&control, "MaxLength", 30);
    // Lower case on purpose: the setters find "ReadOnly" without regard to case too.
    S_SetBoolPropByName(&control, "readonly", true);
    S_SetStrPropByName(&control, "DataField", "DD_TABLENAME");
    S_SetObjectPropByName(&control, "DataSource", &source);
    S_SetEnumPropByName(&control, "Alignment", "taCenter");
    QObject* changed = nullptr;
    S_SetMethodPropByName(&control, "OnChange", TTestEvent([&](QObject* sender) { changed = sender; }));

    EXPECT_EQ(control.FMaxLength, 30);
    EXPECT_TRUE(control.FReadOnly);
    EXPECT_EQ(control.FDataField, "DD_TABLENAME");
    EXPECT_EQ(control.FDataSource, &source);
    EXPECT_EQ(control.FAlignment, TTestControl::TAlign::taCenter);
    ASSERT_TRUE(control.FOnChange);
    // A std::function can't be compared with another, so the stored handler is called and must
    // report its sender.
    control.FOnChange(&control);
    EXPECT_EQ(changed, &control);

    EXPECT_EQ(S_GetStrPropByName(&control, "DataField"), "DD_TABLENAME");
    EXPECT_EQ(S_GetOrdPropByName(&control, "MaxLength"), 30);
    EXPECT_EQ(S_GetOrdPropByName(&control, "ReadOnly"), 1);
    // Enums read as ordinals: taCenter is the third value, hence 2. Writing 1 below selects
    // taRight in the same way.
    EXPECT_EQ(S_GetOrdPropByName(&control, "Alignment"), 2);
    S_SetOrdPropByName(&control, "Alignment", 1);
    EXPECT_EQ(control.FAlignment, TTestControl::TAlign::taRight);

    S_SetObjectPropByName(&control, "DataSource", nullptr);
    EXPECT_EQ(control.FDataSource, nullptr);
}

TEST(kwPropUtils, MissingOrUnfittingPropertiesAreLeftAlone)
{
    TTestControl control;
    control.FDataField = "KEEP";
    TTestSource source;
    control.FDataSource = &source;
    TTestOther other;

    S_SetObjectPropByName(&control, "DataSource", &other); // wrong class
    S_SetStrPropByName(&control, "MaxLength", "12");       // not a string property
    S_SetOrdPropByName(&control, "DataField", 5);          // not an ordinal property
    // True isn't converted to 1 for an int property, so FMaxLength must still be 0 below.
    S_SetBoolPropByName(&control, "MaxLength", true);
    S_SetMethodPropByName(&control, "OnChange", std::function<void()>([] {})); // other handler type
    S_SetStrPropByName(&control, "Missing", "x");
    S_SetStrPropByName(nullptr, "DataField", "x");

    EXPECT_EQ(control.FDataSource, &source);
    EXPECT_EQ(control.FMaxLength, 0);
    EXPECT_EQ(control.FDataField, "KEEP");
    EXPECT_FALSE(control.FOnChange);
    EXPECT_EQ(S_GetStrPropByName(&control, "Missing"), "");
    EXPECT_EQ(S_GetStrPropByName(&control, "MaxLength"), "");
    EXPECT_EQ(S_GetOrdPropByName(nullptr, "MaxLength"), 0);
    EXPECT_EQ(S_GetOrdPropByName(&control, "DataField"), 0);
}

TEST(kwPropUtils, UnknownEnumValueNameRaises)
{
    TTestControl control;
    EXPECT_THROW(S_SetEnumPropByName(&control, "Alignment", "taJustify"), Exception);
    // The exception must come before anything is written, so the initial value survives.
    EXPECT_EQ(control.FAlignment, TTestControl::TAlign::taLeft);
}

} // namespace

#include "kwPropUtilsTest.moc"
