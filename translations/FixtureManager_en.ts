<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>FixtureListViewDelegateWidget</name>
    <message>
        <source>Name:.txt</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>Factory ID:.txt</source>
        <translation>Factory ID:</translation>
    </message>
    <message>
        <source>Ident number:.txt</source>
        <translation>Ident number:</translation>
    </message>
</context>
<context>
    <name>FixtureListViewDelegateWidgetMinimal</name>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
</context>
<context>
    <name>FixtureModelAsyncWorker</name>
    <message>
        <source>The fixture list could not be loaded..txt</source>
        <translation>The fixture list could not be loaded.</translation>
    </message>
    <message>
        <source>An error ocurred while retrieving informations about fixture &quot;%1&quot;.txt</source>
        <translation>An error ocurred while retrieving informations about fixture &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>FixtureViewModel</name>
    <message>
        <source>Fixture name.txt</source>
        <translation>Fixture name</translation>
    </message>
    <message>
        <source>Factory ID.txt</source>
        <translation>Factory ID</translation>
    </message>
    <message>
        <source>Ident number.txt</source>
        <translation>Ident number</translation>
    </message>
    <message>
        <source>Image path.txt</source>
        <translation>Image path</translation>
    </message>
    <message>
        <source>Calibration date.txt</source>
        <translation>Calibration date</translation>
    </message>
    <message>
        <source>Expiration date.txt</source>
        <translation>Expiration date</translation>
    </message>
    <message>
        <source>Status.txt</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>X.txt</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Y.txt</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Z.txt</source>
        <translation>Z</translation>
    </message>
    <message>
        <source>A.txt</source>
        <translation>A</translation>
    </message>
    <message>
        <source>B.txt</source>
        <translation>B</translation>
    </message>
    <message>
        <source>C.txt</source>
        <translation>C</translation>
    </message>
    <message>
        <source>UUID.txt</source>
        <translation>UUID</translation>
    </message>
    <message>
        <source>The fixture list could not be updated.txt</source>
        <translation>The fixture list could not be updated</translation>
    </message>
    <message>
        <source>The fixture information could not be updated..txt</source>
        <translation>The fixture information could not be updated.</translation>
    </message>
    <message>
        <source>The fixture could not be loaded..txt</source>
        <translation>The fixture could not be loaded.</translation>
    </message>
    <message>
        <source>The fixture could not be unloaded..txt</source>
        <translation>The fixture could not be unloaded.</translation>
    </message>
    <message>
        <source>The fixture could not be deleted..txt</source>
        <translation>The fixture could not be deleted.</translation>
    </message>
    <message>
        <source>The fixture could not be added..txt</source>
        <translation>The fixture could not be added.</translation>
    </message>
    <message>
        <source>An error ocurred while retrieving informations about fixture &quot;%1&quot;.txt</source>
        <translation>An error ocurred while retrieving informations about fixture &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>The fixture &quot;%1&quot; can not be calibrated..txt</source>
        <translation>The fixture &quot;%1&quot; can not be calibrated.</translation>
    </message>
    <message>
        <source>The calibration process was aborted, since an error occurred during the execution of the script..txt</source>
        <translation>The calibration process was aborted, since an error occurred during the execution of the script.</translation>
    </message>
</context>
<context>
    <name>QtOptaskGeneric</name>
    <message>
        <source>OptaskInfo.txt</source>
        <translation>Manages the fixtures of the measuring machine: load, unload, calibrate, define and group them.</translation>
    </message>
    <message>
        <source>User control.txt</source>
        <translation>User control</translation>
    </message>
    <message>
        <source>You have to login in order to use the fixture manager..txt</source>
        <translation>You have to login in order to use the fixture manager.</translation>
    </message>
</context>
</TS>
