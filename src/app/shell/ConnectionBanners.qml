import QtQuick
import QtQuick.Layouts
import Vesk.App
import Vesk.Common

// The shell's connection banners: the realtime link lost for good, the service unreachable.
// The shell makes them only while one of them has something to say.
ColumnLayout {
    spacing: 0

    RealtimeBanner {
        Layout.fillWidth: true
        lost: AppScope.realtimeLost
    }

    NetworkBanner {
        Layout.fillWidth: true
        unreachable: AppScope.networkHealth !== null && AppScope.networkHealth.panne
    }
}
