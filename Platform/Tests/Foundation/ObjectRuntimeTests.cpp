/*
 * Checks a registry that finds C++ implementations by class name and selector, and the value type
 * that carries their arguments and results. The fixture fills a fresh runtime before each test;
 * the tests then send selectors and look at the returned Result or at the state of the receiving
 * object. A receiver is matched first by the name from className() and then by its C++ type, which
 * is why some helper types differ only in the name they report. Failures are expected as error
 * values with a code, even when an implementation throws. The last tests need no fixture: they
 * cover the process-wide registry and RuntimeValue alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Foundation/ObjectRuntime.h"

using namespace platform;

namespace {

// className() must return the very string used in the registrations below, because the runtime
// takes the name from the receiver and looks the selector up under it.
struct Sample : NSObject {
    std::string className() const override { return "Sample"; }
    int64_t count = 0;
    std::string name;
};
// Derives from Sample in C++ as well as in the registry. Both are needed: the registered
// superclass leads the lookup to Sample's methods, and those take the receiver as a
// shared_ptr<Sample>.
struct SubSample : Sample {
    std::string className() const override { return "SubSample"; }
};
// Claims a registered name without being of the registered type.
struct Impostor : NSObject {
    std::string className() const override { return "Sample"; }
};
// Its name is not registered in these tests, so a selector sent to it must fail with the unknown
// class code, not the unknown selector code.
struct Unregistered : NSObject {
    std::string className() const override { return "Unregistered"; }
};

using Args = ObjectRuntime::Arguments;

// GoogleTest builds a new fixture object for each test, so registrations and the state of
// sharedSample do not carry over from one test to the next.
class ObjectRuntimeTest : public ::testing::Test {
protected:
    std::shared_ptr<ObjectRuntime> runtime = ObjectRuntime::make();
    // The "shared" class method hands out this same object, so tests can compare pointers and read
    // its fields after a call.
    std::shared_ptr<Sample> sharedSample = make<Sample>();

    void SetUp() override {
        // The lambda keeps a plain pointer to the fixture and reads sharedSample when it is
        // called. The runtime must therefore not be used after the fixture is gone.
        runtime->registerClassMethod("Sample", "shared", {},
                                     [this](const Args&) -> Result<RuntimeValue> { return RuntimeValue(sharedSample); });
        // The optionals are dereferenced without a check because the runtime compares argument
        // count and kinds with the declared list before it calls the implementation. The first
        // argument may still hold an integer, which doubleValue() also answers: {2, 3} gives 2.0 *
        // 3 = 6.0.
        runtime->registerClassMethod(
            "Sample", "scale:by:", {RuntimeKind::real, RuntimeKind::integer},
            [](const Args& a) -> Result<RuntimeValue> { return RuntimeValue(*a[0].doubleValue() * double(*a[1].intValue())); });
        // nullable() lets a null value through the kind check, so the implementation has to test
        // isNull() before it follows the object pointer.
        runtime->registerClassMethod("Sample", "describe:", {nullable(RuntimeKind::object)},
                                     [](const Args& a) -> Result<RuntimeValue> {
                                         return RuntimeValue(a[0].isNull() ? std::string("none") : a[0].objectValue()->className());
                                     });
        // The exception must not leave callClassMethod; the error table expects it back as the
        // implementation failed code.
        runtime->registerClassMethod("Sample", "fail", {}, [](const Args&) -> Result<RuntimeValue> {
            throw std::runtime_error("broken");
        });
        // The typed form hands the implementation a shared_ptr<Sample>. A receiver that reports
        // the name "Sample" but is of another C++ type is refused before the body runs, as the
        // Impostor case shows.
        runtime->registerInstanceMethodOf<Sample>(
            "Sample", "setup", {}, [](const std::shared_ptr<Sample>& s, const Args&) -> Result<RuntimeValue> {
                ++s->count;
                return RuntimeValue(true);
            });
        // The block kind is not nullable here, so a null completion is refused before the name is
        // changed, and callBlock can be used without a check. The block gets the new name and its
        // length in bytes: "clip" arrives as {"clip", 4}.
        runtime->registerInstanceMethodOf<Sample>(
            "Sample", "renameWith:completion:", {RuntimeKind::string, RuntimeKind::block},
            [](const std::shared_ptr<Sample>& s, const Args& a) -> Result<RuntimeValue> {
                s->name = *a[0].stringValue();
                a[1].callBlock({RuntimeValue(s->name), RuntimeValue(int64_t(s->name.size()))});
                return RuntimeValue();
            });
        // One registration yields two selectors, "count" and "setCount:". The setter may
        // dereference intValue() because a value of another kind, such as the text "7", is turned
        // away first.
        runtime->registerPropertyOf<Sample>(
            "Sample", "count", RuntimeKind::integer,
            [](const std::shared_ptr<Sample>& s) { return RuntimeValue(s->count); },
            [](const std::shared_ptr<Sample>& s, const RuntimeValue& v) { s->count = *v.intValue(); });
        // SubSample gets no methods of its own, so whatever it answers has to come from Sample
        // through the superclass link.
        runtime->registerClass("SubSample", "Sample");
    }
};

// One failing call with the code it must give. The name becomes part of the GoogleTest test name,
// so it has to be unique in the table and made of letters, digits or underscores.
struct ErrorCase {
    const char* name;
    std::function<Result<RuntimeValue>(ObjectRuntime&, const std::shared_ptr<Sample>&)> call;
    int64_t code;
};

// Deriving from the fixture as well as the parameter interface makes SetUp() run for each row, so
// the rows meet the same registrations.
class ObjectRuntimeErrors : public ObjectRuntimeTest, public ::testing::WithParamInterface<ErrorCase> {};

}  // namespace

TEST_P(ObjectRuntimeErrors, ComeBackAsErrorValues) {
    auto result = GetParam().call(*runtime, sharedSample);
    // Must be an ASSERT: the lines below read error(), which has meaning only for a failed result.
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().domain(), ObjectRuntimeErrorDomain);
    EXPECT_EQ(result.error().code(), GetParam().code) << result.error().description();
    EXPECT_FALSE(result.error().description().empty());
}

// Many rows are near misses that separate one check from the next. "setup" exists only for
// instances and "shared" only for the class, so using either on the wrong side is an unknown
// selector. Widening goes one way: an integer may stand for a real, but 3.5 or true is refused
// where an integer is declared. The three receiver rows pass a null pointer, a plain number and an
// object of the wrong type, and they share one code.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectRuntimeErrors,
    ::testing::Values(
        ErrorCase{"UnknownClass", [](auto& r, auto&) { return r.callClassMethod("Nobody", "shared"); },
                  ObjectRuntimeErrorUnknownClass},
        ErrorCase{"UnknownReceiverClass",
                  [](auto& r, auto&) { return r.callInstanceMethod(make<Unregistered>(), "setup"); },
                  ObjectRuntimeErrorUnknownClass},
        ErrorCase{"UnknownClassSelector", [](auto& r, auto&) { return r.callClassMethod("Sample", "sharedd"); },
                  ObjectRuntimeErrorUnknownSelector},
        ErrorCase{"InstanceSelectorCalledOnClass", [](auto& r, auto&) { return r.callClassMethod("Sample", "setup"); },
                  ObjectRuntimeErrorUnknownSelector},
        ErrorCase{"ClassSelectorSentToInstance",
                  [](auto& r, auto& s) { return r.callInstanceMethod(s, "shared"); }, ObjectRuntimeErrorUnknownSelector},
        ErrorCase{"TooManyArguments", [](auto& r, auto&) { return r.callClassMethod("Sample", "shared", {1}); },
                  ObjectRuntimeErrorWrongArgumentCount},
        ErrorCase{"TooFewArguments", [](auto& r, auto&) { return r.callClassMethod("Sample", "scale:by:", {1.5}); },
                  ObjectRuntimeErrorWrongArgumentCount},
        ErrorCase{"TextForNumber",
                  [](auto& r, auto&) { return r.callClassMethod("Sample", "scale:by:", {"2", 3}); },
                  ObjectRuntimeErrorWrongArgumentKind},
        ErrorCase{"RealForInteger",
                  [](auto& r, auto&) { return r.callClassMethod("Sample", "scale:by:", {2.0, 3.5}); },
                  ObjectRuntimeErrorWrongArgumentKind},
        ErrorCase{"BooleanForInteger",
                  [](auto& r, auto&) { return r.callClassMethod("Sample", "scale:by:", {2.0, true}); },
                  ObjectRuntimeErrorWrongArgumentKind},
        ErrorCase{"NullForRequiredBlock",
                  [](auto& r, auto& s) { return r.callInstanceMethod(s, "renameWith:completion:", {"x", nullptr}); },
                  ObjectRuntimeErrorWrongArgumentKind},
        ErrorCase{"TextForObject",
                  [](auto& r, auto&) { return r.callClassMethod("Sample", "describe:", {"Sample"}); },
                  ObjectRuntimeErrorWrongArgumentKind},
        ErrorCase{"SetterWithWrongKind",
                  [](auto& r, auto& s) { return r.callInstanceMethod(s, "setCount:", {"7"}); },
                  ObjectRuntimeErrorWrongArgumentKind},
        ErrorCase{"NullReceiver",
                  [](auto& r, auto&) { return r.callInstanceMethod(std::shared_ptr<NSObject>(), "setup"); },
                  ObjectRuntimeErrorInvalidReceiver},
        ErrorCase{"ReceiverValueNotAnObject",
                  [](auto& r, auto&) { return r.callInstanceMethod(RuntimeValue(5), "setup"); },
                  ObjectRuntimeErrorInvalidReceiver},
        ErrorCase{"ReceiverOfAnotherTypeUnderTheSameName",
                  [](auto& r, auto&) { return r.callInstanceMethod(make<Impostor>(), "setup"); },
                  ObjectRuntimeErrorInvalidReceiver},
        ErrorCase{"ImplementationThrows", [](auto& r, auto&) { return r.callClassMethod("Sample", "fail"); },
                  ObjectRuntimeErrorImplementationFailed}),
    [](const auto& info) { return std::string(info.param.name); });

// A result can be used directly as the next receiver. The count of 1 on sharedSample shows that
// "setup" ran on the original object and not on a copy.
TEST_F(ObjectRuntimeTest, ClassSelectorResultReceivesInstanceSelectors) {
    auto shared = runtime->callClassMethod("Sample", "shared");
    ASSERT_TRUE(shared.ok());
    EXPECT_EQ(shared.value().objectAs<Sample>(), sharedSample);
    auto setup = runtime->callInstanceMethod(shared.value(), "setup");
    ASSERT_TRUE(setup.ok());
    EXPECT_EQ(setup.value(), RuntimeValue(true));
    EXPECT_EQ(sharedSample->count, 1);
}

TEST_F(ObjectRuntimeTest, ArgumentsArriveAsDeclared) {
    auto scaled = runtime->callClassMethod("Sample", "scale:by:", {2, 3});  // an integer where a real is declared
    ASSERT_TRUE(scaled.ok());
    EXPECT_EQ(scaled.value().doubleValue(), 6.0);

    // The same nullable parameter is tried with null and with an object, so both branches of the
    // implementation run.
    EXPECT_EQ(runtime->callClassMethod("Sample", "describe:", {nullptr}).value(), RuntimeValue("none"));
    EXPECT_EQ(runtime->callClassMethod("Sample", "describe:", {sharedSample}).value(), RuntimeValue("Sample"));

    std::vector<RuntimeValue> blockArguments;
    // The block writes to a local by reference. That works because "renameWith:completion:" calls
    // it before returning, so the vector is filled when the call comes back.
    RuntimeValue completion = RuntimeValue::block([&](const Args& a) {
        blockArguments = a;
        return RuntimeValue();
    });
    ASSERT_TRUE(runtime->callInstanceMethod(sharedSample, "renameWith:completion:", {"clip", completion}).ok());
    EXPECT_EQ(sharedSample->name, "clip");
    EXPECT_EQ(blockArguments, (std::vector<RuntimeValue>{"clip", 4}));
}

TEST_F(ObjectRuntimeTest, PropertiesAreGetterAndSetterSelectors) {
    ASSERT_TRUE(runtime->callInstanceMethod(sharedSample, "setCount:", {41}).ok());
    EXPECT_EQ(sharedSample->count, 41);
    EXPECT_EQ(runtime->callInstanceMethod(sharedSample, "count").value(), RuntimeValue(41));
    EXPECT_EQ(ObjectRuntime::setterSelector("taskId"), "setTaskId:");
}

TEST_F(ObjectRuntimeTest, SubclassFindsSuperclassSelectorsAndCyclesAreRefused) {
    auto sub = make<SubSample>();
    // The lookup starts at SubSample, finds nothing there and goes on to Sample, whose
    // implementation then increments the count inside the SubSample object.
    ASSERT_TRUE(runtime->callInstanceMethod(sub, "setup").ok());
    EXPECT_EQ(sub->count, 1);
    // Class methods are inherited in the same way as instance methods.
    EXPECT_TRUE(runtime->callClassMethod("SubSample", "shared").ok());
    EXPECT_EQ(runtime->superclassName("SubSample"), "Sample");
    EXPECT_TRUE(runtime->respondsToSelector("SubSample", "setup", false));
    EXPECT_FALSE(runtime->respondsToSelector("SubSample", "setup", true));

    // Sample is already above SubSample, so this link would close a loop and a walk up the
    // superclasses would have no end. Naming a class as its own superclass is the shortest such
    // loop.
    EXPECT_FALSE(runtime->registerClass("Sample", "SubSample"));
    EXPECT_FALSE(runtime->registerClass("Sample", "Sample"));
    // A refused registration must leave the class as it was, here without a superclass.
    EXPECT_EQ(runtime->superclassName("Sample"), std::nullopt);
}

// A category can be given in parentheses after the class name or as a separate last argument.
// Either way the method belongs to the plain class: "NSBundle(Language)" is split into "NSBundle"
// and "Language", and the combined text never becomes a class.
TEST_F(ObjectRuntimeTest, CategoriesRegisterOnTheExtendedClassWithTheirName) {
    auto echo = [](const Args& a) -> Result<RuntimeValue> { return a[0]; };
    runtime->registerClassMethod("NSBundle(Language)", "changeCurrentBundle:", {RuntimeKind::string}, echo);
    runtime->registerClassMethod("AVAsset", "getFirstFrameFromVideoSyncWithMaximumSize:", {RuntimeKind::size}, echo,
                                 "Dorrik");
    auto bundle = runtime->methodInfo("NSBundle", "changeCurrentBundle:", true);
    ASSERT_TRUE(bundle.has_value());
    EXPECT_EQ(bundle->className, "NSBundle");
    EXPECT_EQ(bundle->category, "Language");
    auto asset = runtime->methodInfo("AVAsset", "getFirstFrameFromVideoSyncWithMaximumSize:", true);
    ASSERT_TRUE(asset.has_value());
    EXPECT_EQ(asset->category, "Dorrik");
    EXPECT_EQ(runtime->callClassMethod("NSBundle", "changeCurrentBundle:", {"en"}).value(), RuntimeValue("en"));
    EXPECT_FALSE(runtime->classExists("NSBundle(Language)"));
    // Echoing the size back shows that a struct passes through argument and result with its fields
    // in order: {3, 4} returns with height 4.
    auto size = runtime->callClassMethod("AVAsset", "getFirstFrameFromVideoSyncWithMaximumSize:", {CGSize{3, 4}});
    ASSERT_TRUE(size.ok());
    EXPECT_EQ(size.value().sizeValue()->height, 4);
}

// The "nested" implementation registers a class and calls it while its own call is still running.
// A runtime that held a non-recursive lock around implementations would hang here.
TEST_F(ObjectRuntimeTest, ImplementationsMayUseTheRuntimeAndReregistrationReplaces) {
    runtime->registerClassMethod("Sample", "nested", {}, [this](const Args&) -> Result<RuntimeValue> {
        runtime->registerClassMethod("Late", "value", {}, [](const Args&) -> Result<RuntimeValue> { return RuntimeValue(1); });
        return runtime->callClassMethod("Late", "value");
    });
    EXPECT_EQ(runtime->callClassMethod("Sample", "nested").value(), RuntimeValue(1));
    // Registering the same class and selector again replaces the implementation, so the answer
    // changes from 1 to 2.
    runtime->registerClassMethod("Late", "value", {}, [](const Args&) -> Result<RuntimeValue> { return RuntimeValue(2); });
    EXPECT_EQ(runtime->callClassMethod("Late", "value").value(), RuntimeValue(2));
    // Once the class is removed, the error must be about the class and not about the selector.
    runtime->removeClass("Late");
    EXPECT_EQ(runtime->callClassMethod("Late", "value").error().code(), ObjectRuntimeErrorUnknownClass);
}

// This registry lives as long as the process and is seen by other tests, so the probe class has a
// distinctive name and is removed at the end.
TEST(ObjectRuntime, SharedRegistryIsOneInstance) {
    EXPECT_EQ(ObjectRuntime::shared(), ObjectRuntime::shared());
    ObjectRuntime::shared()->registerClassMethod("ObjectRuntimeTestsProbe", "ping", {},
                                                 [](const Args&) -> Result<RuntimeValue> { return RuntimeValue("pong"); });
    EXPECT_EQ(ObjectRuntime::shared()->callClassMethod("ObjectRuntimeTestsProbe", "ping").value(), RuntimeValue("pong"));
    ObjectRuntime::shared()->removeClass("ObjectRuntimeTestsProbe");
}

// One value per kind runs through the accessors, and each accessor must answer for its own kind
// alone. doubleValue() is the exception: it also answers for integers, so 7 can be read as a real
// while false cannot be read as an integer.
TEST(RuntimeValue, EachKindAnswersOnlyItsOwnAccessor) {
    auto object = make<Sample>();
    const std::vector<std::pair<RuntimeValue, RuntimeKind>> values = {
        {RuntimeValue(), RuntimeKind::null},
        {RuntimeValue(false), RuntimeKind::boolean},
        {RuntimeValue(7), RuntimeKind::integer},
        {RuntimeValue(2.5), RuntimeKind::real},
        {RuntimeValue("text"), RuntimeKind::string},
        {RuntimeValue(Date{86400}), RuntimeKind::date},
        {RuntimeValue(CGPoint{1, 2}), RuntimeKind::point},
        {RuntimeValue(CGSize{3, 4}), RuntimeKind::size},
        {RuntimeValue(CGRect{{1, 2}, {3, 4}}), RuntimeKind::rect},
        {RuntimeValue::array({1, "a"}), RuntimeKind::array},
        {RuntimeValue::dictionary({{"k", 1}}), RuntimeKind::dictionary},
        {RuntimeValue(object), RuntimeKind::object},
        {RuntimeValue::block([](const Args&) { return RuntimeValue(); }), RuntimeKind::block},
    };
    for (const auto& [value, kind] : values) {
        // The checks are the same on each pass, so the kind name in the trace is what tells which
        // row failed.
        SCOPED_TRACE(runtimeKindName(kind));
        EXPECT_EQ(value.kind(), kind);
        EXPECT_EQ(value.boolValue().has_value(), kind == RuntimeKind::boolean);
        EXPECT_EQ(value.intValue().has_value(), kind == RuntimeKind::integer);
        EXPECT_EQ(value.doubleValue().has_value(), kind == RuntimeKind::real || kind == RuntimeKind::integer);
        EXPECT_EQ(value.stringValue().has_value(), kind == RuntimeKind::string);
        EXPECT_EQ(value.dateValue().has_value(), kind == RuntimeKind::date);
        EXPECT_EQ(value.pointValue().has_value(), kind == RuntimeKind::point);
        EXPECT_EQ(value.sizeValue().has_value(), kind == RuntimeKind::size);
        EXPECT_EQ(value.rectValue().has_value(), kind == RuntimeKind::rect);
        EXPECT_EQ(value.arrayValue().has_value(), kind == RuntimeKind::array);
        EXPECT_EQ(value.dictionaryValue().has_value(), kind == RuntimeKind::dictionary);
        EXPECT_EQ(value.objectValue() != nullptr, kind == RuntimeKind::object);
        EXPECT_EQ(value.blockValue().has_value(), kind == RuntimeKind::block);
        EXPECT_FALSE(value.description().empty());
    }
    // The loop looks only at whether a value is present; these lines check what it holds.
    EXPECT_EQ(RuntimeValue(Date{86400}).dateValue()->secondsSince1970, 86400);
    EXPECT_EQ(RuntimeValue(CGRect{{1, 2}, {3, 4}}).rectValue()->size.width, 3);
    EXPECT_EQ(RuntimeValue::dictionary({{"k", 1}}).dictionaryValue()->at("k"), RuntimeValue(1));
}

TEST(RuntimeValue, NullReferencesBecomeNullAndEqualityGoesByContent) {
    // An empty pointer or an empty block takes the null kind instead of the object or block kind,
    // so isNull() is enough to detect it.
    EXPECT_TRUE(RuntimeValue(std::shared_ptr<Sample>()).isNull());
    EXPECT_TRUE(RuntimeValue(RuntimeValue::Block()).isNull());
    EXPECT_EQ(RuntimeValue::array({1, "a", CGPoint{1, 2}}), RuntimeValue::array({1, "a", CGPoint{1, 2}}));
    EXPECT_NE(RuntimeValue::array({1}), RuntimeValue::array({1.0}));  // integer and real are different kinds
    EXPECT_NE(RuntimeValue(CGRect{{1, 2}, {3, 4}}), RuntimeValue(CGRect{{1, 2}, {3, 5}}));
    EXPECT_NE(RuntimeValue(make<Sample>()), RuntimeValue(make<Sample>()));  // objects by identity
    // The width of the C++ integer does not matter, but the kind does: int64_t 1 equals int 1,
    // while true differs from 1.
    EXPECT_EQ(RuntimeValue(int64_t{1}), RuntimeValue(1));
    EXPECT_NE(RuntimeValue(true), RuntimeValue(1));
}
