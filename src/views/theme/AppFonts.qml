pragma Singleton
pragma ComponentBehavior: Bound
import QtQuick

// The text styles of the dark theme, all in Roboto.
QtObject {
    readonly property string family: "Roboto"
    readonly property int fontWeightLight: 200
    readonly property int fontWeightRegular: 300
    readonly property int fontWeightMedium: 500
    readonly property int fontWeightBold: 700

    function style(size, weight, spacing) {
        return Qt.font({ family: family, pixelSize: size, weight: weight, letterSpacing: spacing })
    }

    readonly property font headlineLarge: style(32, fontWeightBold, 0.4)
    readonly property font headlineMedium: style(22, fontWeightMedium, 1.0)
    readonly property font headlineSmall: style(18, fontWeightMedium, 0.4)
    readonly property font titleLarge: style(20, fontWeightMedium, 0.8)
    readonly property font titleMedium: style(16, fontWeightMedium, 0.8)
    readonly property font titleSmall: style(14, fontWeightMedium, 0.8)
    readonly property font bodyLarge: style(16, fontWeightRegular, 0.8)
    readonly property font bodyMedium: style(14, fontWeightRegular, -0.4)
    readonly property font bodySmall: style(12, fontWeightRegular, -0.4)
    readonly property font displayLarge: style(16, fontWeightLight, 0.8)
    readonly property font displayMedium: style(14, fontWeightLight, -0.4)

    // Symbols come from the icon font by name ("arrow_back", "content_copy", ...).
    readonly property string iconFamily: "Material Icons"
}
