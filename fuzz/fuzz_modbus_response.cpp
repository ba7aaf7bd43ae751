// The response check of the Modbus master on every medium. The first six bytes choose the
// medium, options, function code, expected data length, device address and whether an echo
// is counted; the rest is the response as it came off the line (seeds/modbus_response).
#include "FuzzSupport.h"
#include "ZorModbus.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    constexpr size_t HeaderSize = 6;
    if (size < HeaderSize)
        return 0;
    static const TZorModbus_Medium media[] = {zmmModbusAscii, zmmModbusRtu, zmmModbusTcp, zmmRadio, zmmTcpIp};
    const TZorModbus_Medium medium = media[data[0] % 5];
    const TZorModbus_Options options = TZorModbus_Options::fromByte(data[1] & 0x07);
    const uint8_t function = data[2];
    const int dataLength = data[3];
    const uint8_t address = data[4];

    TZorBuffer request;
    BufferAppendWord(request, 0x0D00);
    BufferAppendWord(request, 2);
    TZorBuffer frame;
    if (!ZorModbusBuildRequest(medium, address, function, request, 1, options, frame))
        return 0;
    const TZorBuffer response(reinterpret_cast<const char *>(data + HeaderSize), qsizetype(size - HeaderSize));
    const int echo = (data[5] & 1) ? int(frame.size()) : 0;
    FuzzCheck(ZorModbusExpectedLength(medium, frame, dataLength, response, echo) > echo, "a response is expected");
    const TZorBuffer taken = ZorModbusTakeResponse(medium, frame, dataLength, response, options);
    FuzzCheck(taken.size() <= response.size(), "the answer lies within what was received");

    TZorBuffer responseData;
    const TZorModbus_CheckResponseError result =
        ZorModbusCheckResponse(medium, frame, response, dataLength, options, responseData);
    FuzzCheck(result < ZorModbus_CheckResponseErrorCount, "a known result");
    FuzzCheck(result != zmeNone || responseData.size() == dataLength, "the data of an accepted response");
    ZorModbusErrorText(result);
    if (result == zmeNone && dataLength > 0) {
        std::vector<uint16_t> values(size_t((dataLength - 1) / 2));
        ZorModbusDecodeRegisters(responseData, values);
    }
    return 0;
}
