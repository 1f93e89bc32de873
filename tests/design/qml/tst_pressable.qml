import QtQuick
import QtTest
import Vesk.Design

TestCase {
    name: "Pressable"
}
