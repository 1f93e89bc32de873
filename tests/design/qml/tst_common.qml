import QtQuick
import QtTest
import Vesk.Common
import Vesk.Design
import Vesk.DesignTest

TestCase {
    id: testCase

    name: "Common"
    when: windowShown
    visible: true
    width: 700
    height: 500

    function cleanup() {
        DesignTestKit.reset();
    }

    Component {
        id: bannersComponent

        Column {
            width: 500
            property alias network: network
            property alias realtime: realtime
            property alias failure: failure

            RealtimeBanner { id: realtime; width: 500 }
            NetworkBanner { id: network; width: 500 }
            FailureBanner {
                id: failure
                width: 300
                message: "The list could not be loaded because the service answered with an error that takes many words to explain in full detail."
                actionLabel: "Retry"
                action: () => {}
            }
        }
    }

    function test_banners() {
        const column = createTemporaryObject(bannersComponent, testCase);
        compare(column.network.height, 0);
        compare(column.realtime.height, 0);
        verify(!column.network.visible);

        column.network.unreachable = true;
        verify(column.network.visible);
        verify(column.network.height > 0);
        compare(column.network.objectName, "network-banner");
        compare(findChild(column.network, "bannerMessage").text,
                "The server is unreachable. Check your connection: displayed data may be out of date.");
        DesignTestKit.setFrench(true);
        compare(findChild(column.network, "bannerMessage").text,
                "Le serveur est injoignable. Vérifiez votre connexion : les données affichées peuvent ne plus être à jour.");

        column.realtime.lost = true;
        compare(column.realtime.color, FluentTheme.colors.warningBackground);
        compare(findChild(column.realtime, "bannerMessage").color, FluentTheme.colors.warningForeground);
        compare(findChild(column.realtime, "bannerMessage").text,
                "Connexion temps réel perdue : les nouveaux messages n'arrivent plus. Reconnectez-vous pour reprendre.");
        column.realtime.lost = false;
        compare(column.realtime.height, 0);

        // A long failure is cut at two lines; the button stays.
        const message = findChild(column.failure, "failureMessage");
        compare(message.lineCount, 2);
        verify(message.truncated);
        const retry = findChild(column.failure, "failureAction");
        verify(retry.visible && retry.width > 40);
        verify(retry.x + retry.width <= column.failure.width - 20 + 0.5);
    }

    Component {
        id: railComponent

        RailCanvasLayout {
            width: 700
            height: 400
            property alias row: row
            property alias header: header

            rail: ListRail {
                railWidth: 320
                title: "Calls"
                actions: [ FluentIconButton { icon: 0xF109; tooltip: "New"; pressAction: () => {} } ]

                Column {
                    anchors.fill: parent

                    RailListItem {
                        id: row

                        width: 320
                        semanticLabel: "Ada Lovelace"
                        tapAction: () => {}
                        leading: FluentAvatar { name: "Ada Lovelace" }
                        title: FluentText { text: "Ada Lovelace"; elide: Text.ElideRight }
                        subtitle: FluentText { text: "Missed call"; textStyle: FluentTypography.caption1 }
                        trailing: RailTrailing { objectName: "time"; label: "10:42"; unread: true }
                        trailingBuilder: state => state.hovered ? callButton : null
                    }
                }
            }
            canvas: Column {
                CanvasHeader { id: header; width: parent.width; title: "Ada Lovelace" }
            }

            Component {
                id: callButton

                FluentIconButton { objectName: "callBack"; icon: 0xE24E; tooltip: "Call"; pressAction: () => {} }
            }
        }
    }

    function test_railAndCanvas() {
        const layout = createTemporaryObject(railComponent, testCase);
        const railSlot = findChild(layout, "railSlot");
        compare(railSlot.width, 320);
        compare(railSlot.height, 400);
        compare(layout.header.height, 60);
        compare(findChild(layout.header, "canvasTitle").text, "Ada Lovelace");

        const row = layout.row;
        verify(row.height >= 36 + 10);
        verify(findChild(row, "time").visible);
        verify(findChild(row, "builtTrailing").item === null);
        mouseMove(row, 100, 10);
        mouseMove(row, 120, 12);
        tryVerify(() => findChild(row, "builtTrailing").item !== null);
        compare(findChild(row, "builtTrailing").item.objectName, "callBack");
        verify(!findChild(row, "time").parent.visible);

        // Compact rows lose 2 pixels above and below.
        const comfortableHeight = row.height;
        DesignTestKit.setCompact(true);
        compare(row.height, comfortableHeight - 4);
    }
}
