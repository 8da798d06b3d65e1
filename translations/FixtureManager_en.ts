<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>AddFilterDialog</name>
    <message>
        <source>Add filter.txt</source>
        <translation>Add filter</translation>
    </message>
    <message>
        <source>Filter settings.txt</source>
        <translation>Filter settings</translation>
    </message>
    <message>
        <source>Filter by ident number.txt</source>
        <translation>Filter by ident number</translation>
    </message>
    <message>
        <source>Filter by name.txt</source>
        <translation>Filter by name</translation>
    </message>
    <message>
        <source>Extended Options.txt</source>
        <translation>Extended Options</translation>
    </message>
    <message>
        <source>Filter by query.txt</source>
        <translation>Filter by query</translation>
    </message>
    <message>
        <source>Show filter results.txt</source>
        <translation>Show filter results</translation>
    </message>
    <message>
        <source>Ok.txt</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Cancel.txt</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Additional criteria.txt</source>
        <translation>Additional criteria</translation>
    </message>
</context>
<context>
    <name>FixtureGroupModel</name>
    <message>
        <source>Name.txt</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>UUID.txt</source>
        <translation>UUID</translation>
    </message>
    <message>
        <source>Type.txt</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>The group already contains this item..txt</source>
        <translation>The group already contains this item.</translation>
    </message>
    <message>
        <source>A group must not contain itself..txt</source>
        <translation>A group must not contain itself.</translation>
    </message>
</context>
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
    <name>ImageDialog</name>
    <message>
        <source>Cancel.txt</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Choose an image for the fixture.txt</source>
        <translation>Choose an image for the fixture</translation>
    </message>
    <message>
        <source>Error.txt</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Fixture image.txt</source>
        <translation>Fixture image</translation>
    </message>
    <message>
        <source>Image %1 could not be opened..txt</source>
        <translation>Image %1 could not be opened.</translation>
    </message>
    <message>
        <source>Images.txt</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>Ok.txt</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>InspectionDialog</name>
    <message>
        <source>InspectionDialog</source>
        <translation>InspectionDialog</translation>
    </message>
    <message>
        <source>Details of element &quot;%1&quot;.txt</source>
        <translation>Details of element &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Elements of filter &quot;%1&quot;.txt</source>
        <translation>Elements of filter &quot;%1&quot;</translation>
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
    <message>
        <source>Nameless group.txt</source>
        <translation>Nameless group</translation>
    </message>
    <message>
        <source>Nameless fixture.txt</source>
        <translation>Nameless fixture</translation>
    </message>
    <message>
        <source>UUID=%1.txt</source>
        <translation>UUID=%1</translation>
    </message>
    <message>
        <source>Type=%1.txt</source>
        <translation>Type=%1</translation>
    </message>
    <message>
        <source>Group items(resolved).txt</source>
        <translation>Group items(resolved)</translation>
    </message>
    <message>
        <source>Ident number=%1.txt</source>
        <translation>Ident number=%1</translation>
    </message>
    <message>
        <source>Factory ID=%1.txt</source>
        <translation>Factory ID=%1</translation>
    </message>
    <message>
        <source>Status=%1.txt</source>
        <translation>Status=%1</translation>
    </message>
    <message>
        <source>Transformation.txt</source>
        <translation>Transformation</translation>
    </message>
    <message>
        <source>x=%1.txt</source>
        <translation>x=%1</translation>
    </message>
    <message>
        <source>y=%1.txt</source>
        <translation>y=%1</translation>
    </message>
    <message>
        <source>z=%1.txt</source>
        <translation>z=%1</translation>
    </message>
    <message>
        <source>Yaw=%1.txt</source>
        <translation>Yaw=%1</translation>
    </message>
    <message>
        <source>Pitch=%1.txt</source>
        <translation>Pitch=%1</translation>
    </message>
    <message>
        <source>Roll=%1.txt</source>
        <translation>Roll=%1</translation>
    </message>
    <message>
        <source>Calibration.txt</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>Date=%1.txt</source>
        <translation>Date=%1</translation>
    </message>
    <message>
        <source>Expiration date=%1.txt</source>
        <translation>Expiration date=%1</translation>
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
