import QtQuick

// Page of this destination; its content arrives with the feature.
Item {
    objectName: "FilesPage"
}
