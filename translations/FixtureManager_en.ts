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
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel.txt</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Invalid query.txt</source>
        <translation>Invalid query</translation>
    </message>
    <message>
        <source>The query cannot be run, so the filter cannot be saved..txt</source>
        <translation>The query cannot be run, so the filter cannot be saved.</translation>
    </message>
    <message>
        <source>Edit filter.txt</source>
        <translation>Edit filter</translation>
    </message>
    <message>
        <source>Looking for the elements of the filter....txt</source>
        <translation>Looking for the elements of the filter...</translation>
    </message>
    <message>
        <source>and additional criteria.txt</source>
        <translation>and additional criteria</translation>
    </message>
    <message>
        <source>No fixture matches..txt</source>
        <translation>No fixture matches.</translation>
    </message>
    <message>
        <source>Changes a filter of group &quot;%1&quot;..txt</source>
        <translation>Changes a filter of group &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Adds the filter to group &quot;%1&quot;..txt</source>
        <translation>Adds the filter to group &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Enter the ident number to filter by..tooltip</source>
        <translation>Enter the ident number to filter by.</translation>
    </message>
    <message>
        <source>Enter the name to filter by..tooltip</source>
        <translation>Enter the name to filter by.</translation>
    </message>
    <message>
        <source>Enter the query to filter by..tooltip</source>
        <translation>Enter the query to filter by.</translation>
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
    <message>
        <source>Adding the group &quot;%1&quot; to &quot;%2&quot; would make it contain itself: %3..txt</source>
        <translation>Adding the group &quot;%1&quot; to &quot;%2&quot; would make it contain itself: %3.</translation>
    </message>
    <message>
        <source>The group no longer holds this item..txt</source>
        <translation>The group no longer holds this item.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was deleted by another user or program. Nothing was saved..txt</source>
        <translation>&quot;%1&quot; was deleted by another user or program. Nothing was saved.</translation>
    </message>
    <message>
        <source>The fixture groups were changed by another user or program. Nothing was saved; what is stored now is shown..txt</source>
        <translation>The fixture groups were changed by another user or program. Nothing was saved; what is stored now is shown.</translation>
    </message>
</context>
<context>
    <name>FixtureListView</name>
    <message>
        <source>No fixture matches &quot;%1&quot;..txt</source>
        <translation>No fixture matches &quot;%1&quot;.</translation>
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
    <name>FixtureManagerDialog</name>
    <message>
        <source>Fixture manager.txt</source>
        <translation>Fixture manager</translation>
    </message>
    <message>
        <source>Fixtures.txt</source>
        <translation>Fixtures</translation>
    </message>
    <message>
        <source>Shows available fixtures and their details..tooltip</source>
        <translation>Show the available fixtures and their details.</translation>
    </message>
    <message>
        <source>Available fixtures.txt</source>
        <translation>Available fixtures</translation>
    </message>
    <message>
        <source>Fixture details.txt</source>
        <translation>Fixture details</translation>
    </message>
    <message>
        <source>Available fixtures.tooltip</source>
        <translation>Select one of the available fixtures.</translation>
    </message>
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
    <message>
        <source>Calibration date:.txt</source>
        <translation>Calibration date:</translation>
    </message>
    <message>
        <source>Expiration date:.txt</source>
        <translation>Expiration date:</translation>
    </message>
    <message>
        <source>Status:.txt</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>Active.txt</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>Inactive.txt</source>
        <translation>Inactive</translation>
    </message>
    <message>
        <source>broken.txt</source>
        <translation>Broken</translation>
    </message>
    <message>
        <source>Image:.txt</source>
        <translation>Image:</translation>
    </message>
    <message>
        <source>Create a new fixture..tooltip</source>
        <translation>Create a new fixture.</translation>
    </message>
    <message>
        <source>Delete the selected fixture.tooltip</source>
        <translation>Delete the selected fixture.</translation>
    </message>
    <message>
        <source>Loads the selected fixture..tooltip</source>
        <translation>Load the selected fixture.</translation>
    </message>
    <message>
        <source>Calibrate the fixture..tooltip</source>
        <translation>Calibrate the fixture.</translation>
    </message>
    <message>
        <source>Opens the dialog to inspect the database structure of the selected item..tooltip</source>
        <translation>Inspect the database structure of the selected fixture.</translation>
    </message>
    <message>
        <source>Fixture groups.txt</source>
        <translation>Fixture groups</translation>
    </message>
    <message>
        <source>Create and manage fixture groups..tooltip</source>
        <translation>Create and manage fixture groups.</translation>
    </message>
    <message>
        <source>Shows available fixtures..tooltip</source>
        <translation>Show the available fixtures.</translation>
    </message>
    <message>
        <source>Groups.txt</source>
        <translation>Groups</translation>
    </message>
    <message>
        <source>Shows the fixture group overview..tooltip</source>
        <translation>Show an overview of the fixture groups.</translation>
    </message>
    <message>
        <source>Available fixture groups..tooltip</source>
        <translation>Select one of the available fixture groups.</translation>
    </message>
    <message>
        <source>Enter a search item.tooltip</source>
        <translation>Enter a search term.</translation>
    </message>
    <message>
        <source>Search....txt</source>
        <translation>Search...</translation>
    </message>
    <message>
        <source>Shows fixture groups and their elements..tooltip</source>
        <translation>Show the fixture groups and their elements.</translation>
    </message>
    <message>
        <source>Add the item to the currently selected group..tooltip</source>
        <translation>Add the item to the currently selected group.</translation>
    </message>
    <message>
        <source>Removes the selected item from the group.tooltip</source>
        <translation>Remove the selected item from its group.</translation>
    </message>
    <message>
        <source>Opens the dialog for adding a fixture group.tooltip</source>
        <translation>Add a fixture group.</translation>
    </message>
    <message>
        <source>Deletes the fixture group.tooltip</source>
        <translation>Delete the selected fixture group.</translation>
    </message>
    <message>
        <source>Opens the dialog for defining a fixture filter.tooltip</source>
        <translation>Add a filter to the selected group.</translation>
    </message>
    <message>
        <source>Opens the dialog for editing the selected filter.tooltip</source>
        <translation>Edit the selected filter.</translation>
    </message>
    <message>
        <source>Move the item up..tooltip</source>
        <translation>Move the item up.</translation>
    </message>
    <message>
        <source>Move the item down..tooltip</source>
        <translation>Move the item down.</translation>
    </message>
    <message>
        <source>Unloads the fixture..tooltip</source>
        <translation>Unload the active fixture.</translation>
    </message>
    <message>
        <source>The fixtures could not be loaded..txt</source>
        <translation>The fixtures could not be loaded.</translation>
    </message>
    <message>
        <source>The fixture groups could not be loaded..txt</source>
        <translation>The fixture groups could not be loaded.</translation>
    </message>
    <message>
        <source>Error.txt</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Your account lacks permission required for this operation..txt</source>
        <translation>Your account lacks permission required for this operation.</translation>
    </message>
    <message>
        <source>The calibration script was not found..txt</source>
        <translation>The calibration script was not found.</translation>
    </message>
    <message>
        <source>No image selected.
Click this button to select an image.txt</source>
        <translation>No image selected.
Click this button to select an image.</translation>
    </message>
    <message>
        <source>The fixture could not be loaded..txt</source>
        <translation>The fixture could not be loaded.</translation>
    </message>
    <message>
        <source>The fixture could be unloaded..txt</source>
        <translation>The fixture could not be unloaded.</translation>
    </message>
    <message>
        <source>An unknown error occurred..txt</source>
        <translation>An unknown error occurred.</translation>
    </message>
    <message>
        <source>Calibration failed..txt</source>
        <translation>Calibration failed.</translation>
    </message>
    <message>
        <source>The fixture could not be created..txt</source>
        <translation>The fixture could not be created.</translation>
    </message>
    <message>
        <source>Confirmation required.txt</source>
        <translation>Confirmation required</translation>
    </message>
    <message>
        <source>Please confirm the deletion of fixture &quot;%1&quot;..txt</source>
        <translation>Please confirm the deletion of fixture &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Delete.txt</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Cancel.txt</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Show item structure.txt</source>
        <translation>Show item structure</translation>
    </message>
    <message>
        <source>The item structure could not be shown..txt</source>
        <translation>The item structure could not be shown.</translation>
    </message>
    <message>
        <source>Please enter a name for the new group.txt</source>
        <translation>Please enter a name for the new group</translation>
    </message>
    <message>
        <source>Group name:.txt</source>
        <translation>Group name:</translation>
    </message>
    <message>
        <source>The group could not be created..txt</source>
        <translation>The group could not be created.</translation>
    </message>
    <message>
        <source>Please confirm the deletion of group &quot;%1&quot;..txt</source>
        <translation>Please confirm the deletion of group &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The group could not be deleted..txt</source>
        <translation>The group could not be deleted.</translation>
    </message>
    <message>
        <source>Invalid group index..txt</source>
        <translation>Invalid group index.</translation>
    </message>
    <message>
        <source>The item could not be added to the group..txt</source>
        <translation>The item could not be added to the group.</translation>
    </message>
    <message>
        <source>The item could not be removed from the group..txt</source>
        <translation>The item could not be removed from the group.</translation>
    </message>
    <message>
        <source>The item could not be moved..txt</source>
        <translation>The item could not be moved.</translation>
    </message>
    <message>
        <source>Could not edit filter..txt</source>
        <translation>Could not edit filter.</translation>
    </message>
    <message>
        <source>Could not add filter..txt</source>
        <translation>Could not add filter.</translation>
    </message>
    <message>
        <source>Help (F1).tooltip</source>
        <translation>Show the help. (F1)</translation>
    </message>
    <message>
        <source>Load the fixture first to calibrate it..txt</source>
        <translation>Load the fixture first to calibrate it.</translation>
    </message>
    <message>
        <source>Find fixtures by name, ident number or factory ID..tooltip</source>
        <translation>Find fixtures by name, ident number or factory ID.</translation>
    </message>
    <message>
        <source>%1 (%2).txt</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>picture too large.txt</source>
        <translation>picture too large</translation>
    </message>
    <message>
        <source>Loading the fixture groups....txt</source>
        <translation>Loading the fixture groups...</translation>
    </message>
    <message>
        <source>Move into group &quot;%1&quot;.txt</source>
        <translation>Move into group &quot;%1&quot;</translation>
    </message>
    <message>
        <source>No group or member matches &quot;%1&quot;..txt</source>
        <translation>No group or member matches &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Rename group....txt</source>
        <translation>Rename group...</translation>
    </message>
    <message>
        <source>A group named &quot;%1&quot; already exists here. Rename this one anyway?.txt</source>
        <translation>A group named &quot;%1&quot; already exists here. Rename this one anyway?</translation>
    </message>
    <message>
        <source>A group named &quot;%1&quot; already exists here. Add another?.txt</source>
        <translation>A group named &quot;%1&quot; already exists here. Add another?</translation>
    </message>
    <message>
        <source>Rename group.txt</source>
        <translation>Rename group</translation>
    </message>
    <message>
        <source>The group could not be renamed..txt</source>
        <translation>The group could not be renamed.</translation>
    </message>
    <message>
        <source>Loaded fixture.txt</source>
        <translation>Loaded fixture</translation>
    </message>
    <message>
        <source>The status of &quot;%1&quot; is &quot;%2&quot;..txt</source>
        <translation>The status of &quot;%1&quot; is &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>The calibration of &quot;%1&quot; expired on %2..txt</source>
        <translation>The calibration of &quot;%1&quot; expired on %2.</translation>
    </message>
    <message>
        <source>Load it anyway?.txt</source>
        <translation>Load it anyway?</translation>
    </message>
    <message>
        <source>Load fixture.txt</source>
        <translation>Load fixture</translation>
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
        <translation>An error occurred while reading the details of fixture &quot;%1&quot;.</translation>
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
        <translation>The fixture list could not be updated.</translation>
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
        <translation>An error occurred while reading the details of fixture &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The fixture &quot;%1&quot; was changed by another user or program. Nothing was saved; what is stored now is shown..txt</source>
        <translation>The fixture &quot;%1&quot; was changed by another user or program. Nothing was saved; what is stored now is shown.</translation>
    </message>
    <message>
        <source>The fixture &quot;%1&quot; was deleted by another user or program. Nothing was saved..txt</source>
        <translation>The fixture &quot;%1&quot; was deleted by another user or program. Nothing was saved.</translation>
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
    <message>
        <source>Image %1 is too large to be shown: %2 x %3 pixels, of at most %4 million pixels..txt</source>
        <translation>Image %1 is too large to be shown: %2 x %3 pixels, of at most %4 million pixels.</translation>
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
    <message>
        <source>Reading the element....txt</source>
        <translation>Reading the element...</translation>
    </message>
    <message>
        <source>Looking for the elements of the filter....txt</source>
        <translation>Looking for the elements of the filter...</translation>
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
        <translation>UUID: %1</translation>
    </message>
    <message>
        <source>Type=%1.txt</source>
        <translation>Type: %1</translation>
    </message>
    <message>
        <source>Group items(resolved).txt</source>
        <translation>Group items (resolved)</translation>
    </message>
    <message>
        <source>Ident number=%1.txt</source>
        <translation>Ident number: %1</translation>
    </message>
    <message>
        <source>Factory ID=%1.txt</source>
        <translation>Factory ID: %1</translation>
    </message>
    <message>
        <source>Status=%1.txt</source>
        <translation>Status: %1</translation>
    </message>
    <message>
        <source>Transformation.txt</source>
        <translation>Transformation</translation>
    </message>
    <message>
        <source>x=%1.txt</source>
        <translation>X: %1</translation>
    </message>
    <message>
        <source>y=%1.txt</source>
        <translation>Y: %1</translation>
    </message>
    <message>
        <source>z=%1.txt</source>
        <translation>Z: %1</translation>
    </message>
    <message>
        <source>Yaw=%1.txt</source>
        <translation>Yaw: %1</translation>
    </message>
    <message>
        <source>Pitch=%1.txt</source>
        <translation>Pitch: %1</translation>
    </message>
    <message>
        <source>Roll=%1.txt</source>
        <translation>Roll: %1</translation>
    </message>
    <message>
        <source>Calibration.txt</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>Date=%1.txt</source>
        <translation>Date: %1</translation>
    </message>
    <message>
        <source>Expiration date=%1.txt</source>
        <translation>Expiration date: %1</translation>
    </message>
    <message>
        <source>Active.txt</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>Inactive.txt</source>
        <translation>Inactive</translation>
    </message>
    <message>
        <source>Broken.txt</source>
        <translation>Broken</translation>
    </message>
    <message>
        <source>Undefined.txt</source>
        <translation>Undefined</translation>
    </message>
    <message>
        <source>Not calibrated.txt</source>
        <translation>Not calibrated</translation>
    </message>
    <message>
        <source>Calibrated.txt</source>
        <translation>Calibrated</translation>
    </message>
    <message>
        <source>Expired.txt</source>
        <translation>Expired</translation>
    </message>
    <message>
        <source>Unknown.txt</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>Fixture.txt</source>
        <translation>Fixture</translation>
    </message>
    <message>
        <source>Group.txt</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>Ident number.txt</source>
        <translation>Ident number</translation>
    </message>
    <message>
        <source>Name.txt</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Query.txt</source>
        <translation>Query</translation>
    </message>
    <message>
        <source>Filter &quot;%1&quot; failed: %2.txt</source>
        <translation>Filter &quot;%1&quot; failed: %2</translation>
    </message>
    <message>
        <source>Missing element: it no longer exists.txt</source>
        <translation>Missing element: it no longer exists</translation>
    </message>
    <message>
        <source>The calibration script was not found..txt</source>
        <translation>The calibration script was not found.</translation>
    </message>
    <message>
        <source>The query is empty..txt</source>
        <translation>The query is empty.</translation>
    </message>
    <message>
        <source>The query is not valid at line %1, column %2: %3.txt</source>
        <translation>The query is not valid at line %1, column %2: %3</translation>
    </message>
    <message>
        <source>The query is not valid: %1.txt</source>
        <translation>The query is not valid: %1</translation>
    </message>
    <message>
        <source>The query failed at line %1, column %2: %3.txt</source>
        <translation>The query failed at line %1, column %2: %3</translation>
    </message>
    <message>
        <source>The query failed: %1.txt</source>
        <translation>The query failed: %1</translation>
    </message>
    <message>
        <source>The query gives the value &quot;%1&quot;, which is no element of the database; a query must select elements..txt</source>
        <translation>The query gives the value &quot;%1&quot;, which is no element of the database; a query must select elements.</translation>
    </message>
    <message>
        <source>The query may read the machine database only; reading &quot;%1&quot; is refused..txt</source>
        <translation>The query may read the machine database only; reading &quot;%1&quot; is refused.</translation>
    </message>
    <message>
        <source>The query is too slow: it did not finish within %1 seconds and was stopped..txt</source>
        <translation>The query is too slow: it did not finish within %1 seconds and was stopped.</translation>
    </message>
    <message>
        <source>The query needed more memory than a query may take and was stopped..txt</source>
        <translation>The query needed more memory than a query may take and was stopped.</translation>
    </message>
    <message>
        <source>The query cannot be run: %1.txt</source>
        <translation>The query cannot be run: %1</translation>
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
        <translation>You have to log in to use the fixture manager.</translation>
    </message>
</context>
</TS>
