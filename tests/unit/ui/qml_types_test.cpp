/*
 * Creates the view-models from QML source, binds their properties and a repeater, and reads the
 * results back from the root object. The registry and the order context must be in place before
 * the component is created, because the view-models take their data from there. It covers the QML
 * type registration together with the bindings.
 */
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <memory>

#include "common/test_support.h"
#include "link/service_app_context.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"

namespace {

// The view-models as the views will use them: created in QML, bound, read through roles.
TEST(QmlTypes, ViewModelsWorkFromQml) {
    resetRegistryWithCapturingLogger();
    registerViewServices();
    di.get<ServiceAppContext>()->setContext(AppContext::fromBytes(fixture("context/order.json")));

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import GuestScreen.Controls
        import GuestScreen.Greeting
        import GuestScreen.Order
        Item {
            property OrderViewModel order: OrderViewModel { preset: "modern"; currencySign: "₽" }
            property GreetingViewModel greeting: GreetingViewModel {}
            property PaymentViewModel payment: PaymentViewModel {}
            property string firstName: repeater.count > 0 ? repeater.itemAt(0).objectName : ""
            property string total: order.summary.totalText
            property string counter: Formats.counterText(1500, 2, "", " ₽")
            Repeater { id: repeater; model: order.lines; Item { objectName: model.name } }
            WidgetBarcode { id: code; width: 168; height: 168; text: greeting.qrData; type: greeting.qrType }
            property bool qrValid: code.valid
        })",
                      QUrl(QStringLiteral("qrc:/test/Types.qml")));
    // Import errors, unknown types and bad property names show up here as a null root, so
    // errorString() is printed before anything is read from it.
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    EXPECT_EQ(root->property("firstName").toString(), QStringLiteral("ПИЦЦА МАРГАРИТА"));
    // The thousands separator is a no-break space, so an ordinary space in the expected text would
    // not match.
    EXPECT_EQ(root->property("total").toString(), QString::fromUtf8("1\u00A0609"));
    EXPECT_EQ(root->property("counter").toString(), QString::fromUtf8("1\u00A0500.00 ₽"));
    EXPECT_TRUE(root->property("qrValid").toBool());
    // The QML objects go before the registry is cleared, so no view-model outlives the services it
    // was created with.
    root.reset();
    di.reset();
}

}  // namespace
